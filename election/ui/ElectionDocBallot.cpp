// The election document's assembly of a voter's ballot from the election
// database: texts in the voter's language, the precinct in the ballot's
// header and footer, issues grouped by ticket, considerations in position
// order with their parties and lines, write-ins, then the layout.

#include <QImage>
#include <QPainter>
#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include "ballot/Ballot.h"
#include "ballot/BallotWindow.h"
#include "ballot/Consideration.h"
#include "ballot/style/BallotStyle.h"
#include "ballot/style/StyleSheet.h"
#include "election/BallotTextSet.h"
#include "election/CastwellTextSet.h"
#include "election/ConsAffForBallotSet.h"
#include "election/ConsForBallotSet.h"
#include "election/ElementsForBallotSet.h"
#include "election/HeaderDetailSet.h"
#include "election/IssuesForBallotSet.h"
#include "election/Level2Set.h"
#include "election/ui/ElectionDoc.h"
#include "election/util/APPException.h"
#include "election/util/HostPattern.h"

namespace {

// A section header while the ballot is built.
struct SectionHeader {
    // Both race bounds are inclusive and are compared with an issue's sequence: a header from 3 to
    // 5 covers sequences 3, 4 and 5.
    std::int32_t sequence = 0, type = 0, raceFromSeq = 0, raceToSeq = 0;
    std::string header;
    // Set once an issue has claimed the header, so it appears above the first issue in its range
    // and not again on later ones.
    bool used = false;
};

// The screen of a ballot without a window: the screen the terminal has.
constexpr int kScreenWidth = 1024, kScreenHeight = 768;

// The rows of the consideration, affiliation and element queries of one
// ballot, by issue and consideration, each list in its query's order. Rows
// of an issue or consideration the walk never reaches are never used and
// hold nothing else back.
using IssueKey = std::int32_t;
using ConsiderationKey = std::pair<std::int32_t, std::int32_t>;

struct ConsiderationRow {
    std::int32_t considerationId = 0, flags = 0;
    std::string title, header, footer;
};
struct ElementRow {
    std::string text, byLine;
};

void Throw(const char* text) {
    throw CAPPException(text);
}

}  // namespace

// An id that is not listed gives 0, the same word as id 1, so an unknown issue type does not stop
// the ballot from being built.
std::uint32_t CElectionDoc::VoteTypeOf(int issueTypeId) {
    switch (issueTypeId) {
        case 1: return 0;
        case 2: return 0x100;
        case 5: return 1;
        case 6: return 2;
        case 7: return 0x202;
        case 8: return 3;
        case 9: return 4;
        case 16: return 5;
        case 17: return 6;
        default: return 0;
    }
}

// With the wrapper "[%s]" the line is the blank underscores in brackets. A wrapper without %s, the
// empty one included, gives the plain underscores.
std::string CElectionDoc::WriteInLineText(const std::string& wrapper) {
    std::string text;
    // A wrapper with any conversion but one %s is not used.
    if (!ExpandHostPattern(wrapper, {std::string(CConsideration::kBlankWriteIn)}, text) ||
        wrapper.find("%s") == std::string::npos)
        return CConsideration::kBlankWriteIn;
    return text;
}

// Gathers the texts and rows first, then builds from the top down: group, issue, consideration,
// then its parties and lines. Each Add call returns the index the next level needs, and a negative
// index from the issue level down ends the build with an exception.
void CElectionDoc::BuildVoterBallot(CBallotWindow* window, int ballotId, int languageId, int level1Id,
                                    int level2Id) {
    if (!m_database || !m_styleSheet) throw CAPPException("No Current Election");
    CDaoDatabase* db = m_database.get();

    std::vector<SectionHeader> sections;
    {
        CHeaderDetailSet set(db);
        set.OpenForLanguage(languageId);
        for (; !set.IsEOF(); set.MoveNext())
            sections.push_back({set.m_Sequence, set.m_Type, set.m_RaceFromSeq, set.m_RaceToSeq, set.m_Header});
    }

    std::string ballotHeader, ballotFooter;
    {
        CBallotTextSet set(db);
        set.OpenForBallot(ballotId, languageId);
        // This check must stay ahead of the reset below, so that a voter without a ballot text
        // leaves the current ballot in place.
        if (set.IsEOF()) throw CAPPException("No ballot defined for this voter.");
        ballotHeader = set.m_Header;
        ballotFooter = set.m_Footer;
    }
    // The current ballot goes now; the new one becomes the document's only
    // when it is whole.
    m_ballot.reset();

    // Stays empty when the level has no row; the ballot is still built.
    std::string precinct;
    {
        CLevel2Set set(db);
        set.OpenForLevel(level1Id, level2Id);
        if (!set.IsEOF()) precinct = set.m_Name;
    }

    // A reference into the document's style sheet, not a copy: the captions set below change the
    // shared style, and the ballot is handed its address. The style sheet therefore has to stay in
    // place while the ballot uses it.
    CBallotStyle& style = m_styleSheet->m_ballotStyle;
    std::string writeInByLine, writeInWrapper;
    {
        CCastwellTextSet set(db);
        set.m_LanguageIDParam = static_cast<std::int16_t>(languageId);
        set.Open();
        const bool found = !set.IsEOF();
        // Without a row for the language the page text and both captions are set to empty, so
        // those of the previous voter's language do not linger in the shared style.
        style.SetPageTextFormat(found ? set.m_BF_PageNumberText : std::string());
        style.SetCaption(BallotButton::Previous, found ? set.m_BF_PreviousButtonText : std::string());
        style.SetCaption(BallotButton::Next, found ? set.m_BF_NextButtonText : std::string());
        if (found) {
            writeInByLine = set.m_BF_WriteInText;
            writeInWrapper = set.m_BF_WriteInWrapper;
        }
    }
    const std::string writeInLine = WriteInLineText(writeInWrapper);

    // The rows below every issue, read once each.
    std::map<IssueKey, std::vector<ConsiderationRow>> considerationRows;
    // Keyed by issue and consideration together, so the same consideration id under two issues
    // keeps two separate lists.
    std::map<ConsiderationKey, std::vector<std::uint32_t>> parties;
    std::map<ConsiderationKey, std::vector<ElementRow>> elements;
    {
        CConsForBallotSet set(db);
        set.OpenForBallot(ballotId, languageId);
        for (; !set.IsEOF(); set.MoveNext())
            considerationRows[set.m_IssueID].push_back(
                {set.m_ConsiderationID, set.m_Flags, set.m_Title, set.m_Header, set.m_Footer});
    }
    {
        CConsAffForBallotSet set(db);
        set.OpenForBallot(ballotId, languageId);
        for (; !set.IsEOF(); set.MoveNext())
            parties[{set.m_IssueID, set.m_ConsiderationID}].push_back(static_cast<std::uint32_t>(set.m_GPEntityID));
    }
    {
        CElementsForBallotSet set(db);
        set.OpenForBallot(ballotId, languageId);
        for (; !set.IsEOF(); set.MoveNext())
            elements[{set.m_IssueID, set.m_ConsiderationID}].push_back({set.m_Text, set.m_ByLine});
    }

    const QRect client = window ? window->GetClientRect() : QRect(0, 0, kScreenWidth, kScreenHeight);
    auto ballot = std::make_unique<CBallot>(window, &style, RECT::FromQRect(client), ballotHeader, ballotFooter, 0,
                                            true, "@precinct", precinct);

    CIssuesForBallotSet issues(db);
    issues.OpenForBallot(ballotId, languageId);
    int group = -1;
    // The first issue must open a group even when its ticket is 0, the starting value of ticket.
    // After that a group starts at each change: tickets 0, 0, 5, 0 make three groups, so issues of
    // one ticket share a group only when the query returns them side by side.
    bool firstIssue = true;
    std::int32_t ticket = 0;
    for (; !issues.IsEOF(); issues.MoveNext()) {
        if (firstIssue || issues.m_TicketID != ticket) group = ballot->AddIssueGroup("", "", "");
        firstIssue = false;
        ticket = issues.m_TicketID;

        const std::uint32_t voteType = VoteTypeOf(issues.m_IssueTypeID);
        // The sign carries the direction: index 3 becomes 3 when m_RotateT2B is set and -3 when it
        // is not.
        const std::int32_t rotation =
            issues.m_RotateT2B ? std::int32_t{issues.m_RotationIndex} : -std::int32_t{issues.m_RotationIndex};
        std::string sectionHeader;
        bool taken = false;
        // Every unused header covering this issue is marked used, but only the first in query
        // order is shown. With headers for 1 to 5 and 3 to 8, an issue at 4 that comes first shows
        // the first header and uses up both.
        for (SectionHeader& s : sections) {
            if (s.used || s.type != 0 || s.raceFromSeq > issues.m_Sequence || s.raceToSeq < issues.m_Sequence)
                continue;
            if (!taken) sectionHeader = s.header;
            taken = true;
            s.used = true;
        }
        const int issue = ballot->AddIssue(group, issues.m_Title, sectionHeader, issues.m_Body, issues.m_Footer,
                                           voteType, issues.m_MaxSelections, rotation);
        if (issue < 0) Throw("Error adding an issue to the ballot.");

        int position = 0;
        // An issue without rows gets an empty list here and still goes on the ballot, with its
        // write-ins if it allows them.
        for (const ConsiderationRow& row : considerationRows[issues.m_IssueID]) {
            // Counted before the skip below: of three rows with the second left off, the others
            // get positions 0 and 2.
            const int here = position++;
            // A consideration marked left off keeps its position.
            if (row.flags & 1) continue;
            const int c = ballot->AddConsideration(group, issue, false, here, row.title, row.header, row.footer);
            if (c < 0) Throw("Error adding a consideration to the ballot.");
            const ConsiderationKey key{issues.m_IssueID, row.considerationId};
            for (std::uint32_t party : parties[key])
                if (ballot->AddAffiliation(group, issue, c, party) < 0)
                    Throw("Error adding affiliation information to the ballot.");
            for (const ElementRow& line : elements[key])
                if (ballot->AddConsiderationElement(group, issue, c, line.text, line.byLine) < 0)
                    Throw("Error adding a consideration element to the ballot.");
        }

        int writeIns = 0;
        if (issues.m_CanWriteIn && issues.m_MaxSelections > 0) {
            // Every write-in has a line to type a name on.
            const int lines = std::max(1, int{issues.m_ConsiderationGranularity});
            // One write-in per allowed selection, placed after the listed considerations: with 2
            // selections and a granularity of 3, two write-ins of three lines each.
            for (; writeIns < issues.m_MaxSelections; ++writeIns) {
                const int c = ballot->AddConsideration(group, issue, true, position++, "", "", "");
                if (c < 0) Throw("Error adding a writin consideration to the ballot.");
                for (int line = 0; line < lines; ++line)
                    if (ballot->AddConsiderationElement(group, issue, c, writeInLine, writeInByLine) < 0)
                        Throw("Error adding a write-in consideration element to the ballot.");
            }
        }
        // Counts the listed rows, those left off included, but not the write-ins: three rows and
        // two write-ins end at position 5, and the modulus is 3.
        ballot->GetIssue(group, issue)->rotationModulus = static_cast<std::uint32_t>(position - writeIns);
    }
    issues.Close();

    if (window) {
        ballot->Layout(window);
    } else {
        // An off-screen image that only gives the layout a device to measure on; its pixels are
        // dropped with the block. 3780 dots per metre is about 96 dots per inch.
        QImage device(kScreenWidth, kScreenHeight, QImage::Format_RGB32);
        device.setDotsPerMeterX(3780);
        device.setDotsPerMeterY(3780);
        QPainter painter(&device);
        ballot->Layout(painter, RECT::FromQRect(client));
    }
    // Reached only after the layout succeeded. An exception earlier frees the partial ballot and
    // leaves the document without one.
    m_ballot = std::move(ballot);
}
