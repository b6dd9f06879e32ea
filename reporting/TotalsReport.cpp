/*
 * Builds a report as a list of printer lines from counters already summed and from the election's
 * tables. BuildTotalsReport first reads choices and names into maps, then writes the heading, one
 * block per race in the recordset's order, and the closing. Text reaches the list through
 * AddWrapped, which breaks it to the width and hands each piece to AddLine. Helpers such as
 * CounterLine only shape a string, which the caller must still add.
 */
#include "reporting/TotalsReport.h"

#include <cstdio>
#include <map>
#include <utility>

#include "election/ConsiderationElementsSet.h"
#include "election/ConsiderationSet.h"
#include "election/ElectionSet.h"
#include "election/IssueSet.h"
#include "election/util/APPException.h"

namespace {

// These fillers are exactly one line wide, so AddWrapped takes each whole; one character more and
// the blanks would be broken up at a blank.
const std::string kStars(kReportWidth, '*');
const std::string kBlanks(kReportWidth, ' ');
const std::string kDots(kReportWidth, '.');

template <typename... Args>
std::string Format(const char* pattern, Args... args) {
    // snprintf returns the length it wanted, not the length it stored, so the result is held to
    // the 127 characters that fit; a negative return gives an empty string.
    char buffer[128];
    const int n = std::snprintf(buffer, sizeof buffer, pattern, args...);
    return std::string(buffer, n < 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(n), sizeof buffer - 1));
}

// The choices of every race and their names, read once each.
struct ReportData {
    // Held by reference, so the summary must outlive this object.
    const CTotalsSummary& totals;
    std::map<std::int32_t, std::vector<std::int32_t>> choices;  // issue: choice ids in row order
    std::map<std::pair<std::int32_t, std::int32_t>, std::string> names;
};

ReportData ReadChoices(CDaoDatabase& database, const CTotalsSummary& totals) {
    ReportData data{totals, {}, {}};
    {
        CConsiderationSet set(&database);
        set.OpenForIssue(-1);
        for (; !set.IsEOF(); set.MoveNext())
            data.choices[set.m_IssueID].push_back(set.m_ConsiderationID);
    }
    {
        CConsiderationElementsSet set(&database);
        set.OpenForConsideration(-1, -1);
        for (; !set.IsEOF(); set.MoveNext()) {
            // Several rows for one choice are joined in the order read: "Smith" and "Jones" become
            // "Smith, Jones". The map creates the empty name at the first row.
            std::string& name = data.names[{set.m_IssueID, set.m_ConsiderationID}];
            if (!name.empty())
                name += ", ";
            name += set.m_Description;
        }
    }
    return data;
}

void AddHeading(CReportLines& out, CDaoDatabase& database, const ReportData& data, const CReportOptions& o,
                const CReportContext& context) {
    CElectionSet election(&database);
    election.Open();
    if (election.IsEOF())
        ThrowInternalError();
    out.AddWrapped("");
    out.AddWrapped(kStars);
    out.AddWrapped(data.totals.ballotsCounted != 0 ? "     TOTALS REPORT      " : "   ZERO TOTAL REPORT    ");
    out.AddWrapped(kStars);
    out.AddWrapped(election.m_Description);
    out.AddWrapped(election.m_VoteCenterLabel);
    if (context.checkInStation) {
        out.AddWrapped(CounterLine("VCenter:            ", Format("%d", election.m_VoteCenterId)));
        out.AddWrapped(CounterLine("Machine:            ", Format("%d", context.counterBatchId)));
    }
    out.AddWrapped("");
    out.AddWrapped(Format("Pelimar Release: %d.%d ", static_cast<int>(context.fileVersionMS >> 16),
                          static_cast<int>(context.fileVersionMS & 0xFFFF)));
    out.AddWrapped("Counters");
    out.AddWrapped(CounterLine("   Election   ", Format("%9ld", data.totals.ballotsCounted)));
    out.AddWrapped("Report Time");
    out.AddWrapped(ReportTimeText(context.now));
    out.AddWrapped(kBlanks);
    out.AddWrapped(kStars);
    // The names of levels 2 and 3 matter only under a chosen level 1; each is left out when its
    // own level is -1.
    if (o.level1 == -1) {
        out.AddWrapped("Summary Report");
    } else {
        out.AddWrapped(o.level1Name);
        if (o.level2 != -1)
            out.AddWrapped(o.level2Name);
        if (o.level3 != -1)
            out.AddWrapped(o.level3Name);
    }
}

void AddRace(CReportLines& out, const ReportData& data, const CReportOptions& o, const CIssueSet& issue) {
    // Must stay ahead of the long report, which divides by this value.
    if (issue.m_MaxSelections < 1)
        ThrowInternalError();
    const auto counted = data.totals.issues.find(issue.m_IssueID);
    const CTotalsSummary::Issue counts = counted == data.totals.issues.end() ? CTotalsSummary::Issue{} : counted->second;
    const auto found = data.choices.find(issue.m_IssueID);
    // Static, so that the reference below has a lasting empty list to bind to and a list that is
    // found need not be copied.
    static const std::vector<std::int32_t> kNone;
    const std::vector<std::int32_t>& choices = found == data.choices.end() ? kNone : found->second;
    auto votesOf = [&](std::int32_t choice) {
        const auto v = data.totals.votes.find({issue.m_IssueID, choice});
        return v == data.totals.votes.end() ? 0L : v->second;
    };

    out.AddWrapped(kStars);
    out.AddWrapped(issue.m_Description);
    out.AddWrapped(Format("RACE # %d", issue.m_Sequence));
    if (o.longReport) {
        long allVotes = 0;
        for (std::int32_t choice : choices)
            allVotes += votesOf(choice);
        // Takes every ballot that is neither overvoted nor blank to add m_MaxSelections to the sum
        // of votes, write-ins and undervotes. With 2 to vote for, 11 votes, 1 write-in and 2
        // undervotes make 14 / 2 = 7 ballots; 1 overvoted and 2 blank bring the result to 10.
        const long timesCounted =
            counts.over + (allVotes + counts.writeIns + counts.under) / issue.m_MaxSelections + counts.blank;
        out.AddWrapped(CounterLine("# RUNNING FOR       ", Format("%4d", static_cast<int>(choices.size()))));
        out.AddWrapped(CounterLine("# TO VOTE FOR       ", Format("%4d", issue.m_MaxSelections)));
        out.AddWrapped(kBlanks);
        out.AddWrapped(CounterLine("# TIMES COUNTED     ", Format("%4ld", timesCounted)));
        out.AddWrapped(CounterLine("# TIMES BLANK VOTED ", Format("%4ld", counts.blank)));
        out.AddWrapped(CounterLine("# TIMES OVERVOTED   ", Format("%4ld", counts.over)));
        out.AddWrapped(CounterLine("# NUMBER UNDERVOTES ", Format("%4ld", counts.under)));
    }
    if (issue.m_CanWriteIn)
        out.AddWrapped(CounterLine("# WRITE_INS         ", Format("%4ld", counts.writeIns)));
    for (std::int32_t choice : choices) {
        const auto name = data.names.find({issue.m_IssueID, choice});
        out.AddWrapped(CandidateLine(name == data.names.end() ? std::string() : name->second, votesOf(choice)));
    }
    const auto names = data.totals.writeInNames.find(issue.m_IssueID);
    // The count is tested as well as the list, so names never appear under a race whose write-in
    // counter is zero.
    if (o.includeWriteInNames && counts.writeIns > 0 && names != data.totals.writeInNames.end() &&
        !names->second.empty()) {
        out.AddWrapped("WRITE IN CANDIDATES");
        int number = 0;
        for (const std::string& name : names->second)
            out.AddWrapped(Format("%2d) ", ++number) + name);
    }
}

void AddClosing(CReportLines& out) {
    out.AddWrapped(kStars);
    for (const char* line : {"WE, THE UNDERSIGNED,    ", "DO HEREBY CERTIFY THE   ", "ELECTION WAS CONDUCTED  ",
                             "IN ACCORDANCE WITH THE  ", "LAWS OF THE STATE.      "})
        out.AddWrapped(line);
    out.AddWrapped(kBlanks);
    out.AddWrapped(kBlanks);
    out.AddWrapped("****   SIGNATURES   ****");
    out.AddWrapped(kBlanks);
    for (int i = 0; i < 8; ++i) {
        out.AddWrapped(kDots);
        out.AddWrapped(kBlanks);
    }
}

}  // namespace

void CReportLines::AddLine(std::string line) {
    for (char& c : line) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for control codes;
        // the cast keeps them as they are.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            c = ' ';
    }
    m_lines.push_back(std::move(line));
}

// Each pass emits one line and moves pos past it and its separator. The loop tests at the end so
// that an empty text still gives a line, while a CR LF at the very end adds no further one.
void CReportLines::AddWrapped(const std::string& text) {
    std::size_t pos = 0;
    do {
        // Looks two characters past the width, so a full line of 24 followed by CR LF is still
        // found. This comes before the length test because a short rest may hold a CR LF too,
        // which AddLine would turn into two blanks.
        const std::size_t crlf = text.substr(pos, kReportWidth + 2).find("\r\n");
        if (crlf != std::string::npos) {
            AddLine(text.substr(pos, crlf));
            pos += crlf + 2;
        } else if (text.size() - pos <= kReportWidth) {
            AddLine(text.substr(pos));
            pos = text.size();
        } else {
            // The 25th character counts as a break, so a word ending in the last column stays
            // whole. "Member of the County Board of Education" breaks at the blank at index 20,
            // leaving "Board of Education" for the next line.
            const std::size_t blank = text.substr(pos, kReportWidth + 1).rfind(' ');
            if (blank != std::string::npos) {
                AddLine(text.substr(pos, blank));
                pos += blank + 1;
            } else {
                AddLine(text.substr(pos, kReportWidth));
                pos += kReportWidth;
            }
        }
    } while (pos < text.size());
}

// Only cuts the label and never fills it, so callers pass labels already padded. A label of 20
// with the count "12345" makes 25, so the label drops to 19. A count as wide as the line or wider
// leaves no label.
std::string CounterLine(std::string label, const std::string& count) {
    if (label.size() + count.size() > kReportWidth)
        label.resize(count.size() < kReportWidth ? kReportWidth - count.size() : 0);
    return label + count;
}

// The label is always 20 characters before CounterLine sees it, so a count of up to four digits
// fits without cutting more. A count of five digits takes one more character from the name.
std::string CandidateLine(const std::string& name, long votes) {
    std::string label = name.substr(0, kReportWidth - 4);
    label.resize(kReportWidth - 4, ' ');
    return CounterLine(label, Format("%4ld", votes));
}

std::string ReportTimeText(std::time_t now) {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Zeroed first, so the fields are defined even if localtime_r fails. The fixed name tables
    // keep the text the same in every locale, and with a four-digit year it fills exactly 24
    // characters.
    std::tm t{};
    localtime_r(&now, &t);
    return Format("%s %s %02d %02d:%02d:%02d %d", kDays[t.tm_wday % 7], kMonths[t.tm_mon % 12], t.tm_mday, t.tm_hour,
                  t.tm_min, t.tm_sec, t.tm_year + 1900);
}

std::vector<std::string> BuildTotalsReport(CDaoDatabase& database, const CTotalsSummary& totals,
                                           const CReportOptions& options, const CReportContext& context) {
    const ReportData data = ReadChoices(database, totals);
    CReportLines out;
    AddHeading(out, database, data, options, context);
    CIssueSet issue(&database);
    issue.OpenForBoundary(options.level1, options.level2, options.level3);
    for (; !issue.IsEOF(); issue.MoveNext())
        AddRace(out, data, options, issue);
    AddClosing(out);
    // Moves the lines out, so nothing may be read from or added to out afterwards.
    return out.Take();
}
