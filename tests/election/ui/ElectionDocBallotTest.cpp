/*
 * Checks how the document builds a voter's ballot from a SQLite election, from the tree of groups,
 * issues and choices down to the drawn pixels. The fixture writes a download file, has the
 * document build and open an election from it, and lets a test alter rows with SQL. Altered rows
 * are seen through a new build, so tests change rows, build and then inspect. Issue pointers
 * belong to the ballot they came from and are fetched again after each rebuild.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sqlite3.h>
#include <string>
#include <vector>

#include "Description.h"
#include "DownloadWriter.h"
#include "ScriptedOfficial.h"
#include "TestSupport.h"
#include "ballot/Ballot.h"
#include "ballot/BallotWindow.h"
#include <QPainter>
#include <QImage>
#include "ballot/style/VoteBoxStyle.h"
#include "ballot/style/TextStyle.h"
#include "ballot/style/SelectStyle.h"
#include "ballot/style/GridStyle.h"
#include "ballot/style/FontStyle.h"
#include "ballot/style/ColorStyle.h"
#include "election/ui/ElectionDoc.h"
#include "election/util/APPException.h"
#include "platform/DaoDatabase.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"

namespace fs = std::filesystem;
using testsupport::TempDir;

namespace {

// A window without a screen: repaint and mouse capture requests do nothing. The client area has
// the same size as the image in the drawing test, so layout coordinates serve as pixel coordinates
// there.
struct ScreenWindow : CBallotWindow {
    void InvalidateRect(const QRect&, bool) override {}
    void SetCapture() override {}
    void ReleaseCapture() override {}
    QRect GetClientRect() const override { return QRect(0, 0, 1024, 768); }
};

// The minimal sample election made by the generator and opened through
// Build Election on a terminal's folders; tests then change rows the
// generator has no words for.
struct BallotFixture {
    testsupport::ScopedRegistryRoot registry;
    TempDir system, media, disk;
    CElectionDoc doc;
    ScriptedOfficial official;
    ScreenWindow window;

    BallotFixture()
        : BallotFixture(electiongen::LoadDescription(testsupport::SourcePath("tools/elections/minimal.json").string())) {}
    // Files, registry setting, folders, prompt and download must all be in place before
    // OpenNewElection runs at the end. The checks are EXPECT because a fatal assertion cannot be
    // used in a constructor.
    explicit BallotFixture(const electiongen::Election& e) {
        for (const char* name : {"election.mdb", "layout.sty", "Tessaly.MDW"})
            fs::copy_file(fs::path(MARVESSA_BINARY_DIR) / "system" / name, system / name);
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\Quorvane\\Marvessa", KEY_ALL_ACCESS, &key),
                  ERROR_SUCCESS);
        // With this value at 1 the temporary folder passes as the medium without a question. It is
        // stored as four raw bytes.
        const DWORD plainFolder = 1;
        RegSetValueEx(key, "MediaIsPlainFolder", REG_DWORD, reinterpret_cast<const std::uint8_t*>(&plainFolder), 4);
        RegCloseKey(key);
        doc.SetSystemFolder(system.folder());
        doc.SetMediaFolder(media.folder());
        doc.SetElectionFolder(disk.folder() + "Castwell/");
        doc.SetPrompt(official.Prompt());
        // The presenter belongs to the whole process, not to the document. The destructor clears
        // it so that this OK does not answer message boxes in later tests.
        SetMessageBoxPresenter([](const std::string&, const std::string&, unsigned) { return IDOK; });
        electiongen::WriteDownloadFile((media / "election.dld").string(), e, 3);
        testsupport::WriteFileBytes(media / "label.txt", "LABEL\n");
        EXPECT_EQ(doc.OpenNewElection(), 1);
    }
    ~BallotFixture() {
        doc.CloseElection();
        SetMessageBoxPresenter({});
    }

    void Sql(const std::string& statement) { doc.GetDatabase()->Execute(statement); }
    // The integers of the first column of a query's rows.
    std::vector<int> Ints(const std::string& query) {
        // SQL NULL comes back as 0, because sqlite3_column_int converts it. No rows give an empty
        // vector, so a caller that takes element 0 must be sure that a row exists.
        std::vector<int> values;
        sqlite3_stmt* s = doc.GetDatabase()->Prepare(query);
        while (sqlite3_step(s) == SQLITE_ROW) values.push_back(sqlite3_column_int(s, 0));
        sqlite3_finalize(s);
        return values;
    }
    // The document keeps the ballot and the caller gets a reference to the current one. By default
    // level2 names precinct 101; a test passes 999 for a precinct without a row.
    CBallot& Build(int ballot = 1, int language = 1, int level1 = 1, int level2 = 101) {
        doc.BuildVoterBallot(&window, ballot, language, level1, level2);
        EXPECT_NE(doc.GetBallot(), nullptr);
        return *doc.GetBallot();
    }
};

// Flattens the groups in ballot order, so a test can index issues however tickets grouped them.
// The pointers are borrowed; the groups keep ownership.
std::vector<CIssue*> IssuesOf(const CBallot& ballot) {
    std::vector<CIssue*> issues;
    for (const auto& g : ballot.groups)
        for (const auto& i : g->issues) issues.push_back(i.get());
    return issues;
}

// Several types share a word: 1, 3, 4, 10 and 255 all give 0. Type 7 gives 0x202, the 2 of type 6
// with bit 0x200 added.
TEST(ElectionDocBallot, VoteTypesFollowTheIssueTypes) {
    const std::pair<int, std::uint32_t> table[] = {{1, 0},  {2, 0x100}, {3, 0},  {4, 0},  {5, 1},  {6, 2},
                                                   {7, 0x202}, {8, 3}, {9, 4}, {10, 0}, {16, 5}, {17, 6}, {255, 0}};
    for (const auto& [type, word] : table) EXPECT_EQ(CElectionDoc::VoteTypeOf(type), word) << type;
}

// The wrapper is a printf-style format, used only when %s is its single conversion. "100%% %s"
// qualifies, since %% is a literal percent sign, and gives "100% " before the underscores. With
// %d, %n, a second %s or no conversion, the result is the bare underscores.
TEST(ElectionDocBallot, AWriteInLineIsTheWrapperAroundTheUnderscoresWhenItHasOneString) {
    const std::string blank = "_________________";
    const std::pair<const char*, std::string> table[] = {
        {"Write in: %s", "Write in: " + blank}, {"%s", blank},        {"100%% %s", "100% " + blank},
        {"%d", blank},                          {"%s and %s", blank}, {"%n%s", blank},
        {"no line", blank},                     {"", blank},
    };
    for (const auto& [wrapper, line] : table) EXPECT_EQ(CElectionDoc::WriteInLineText(wrapper), line) << wrapper;
}

// Subtracting each sequence from 10 turns the order round: 1, 2 and 3 would become 9, 8 and 7. The
// expected order is then read back from the database.
TEST(ElectionDocBallot, TheTreeFollowsTheBallotSequenceThenTheConsiderationIds) {
    BallotFixture f;
    // Stored out of order: the ballot's sequence and the choices' ids decide.
    f.Sql("UPDATE [Ballot Issues] SET [Sequence] = 10 - [Sequence] WHERE [BallotID] = 1");
    CBallot& ballot = f.Build();
    const std::vector<int> issueOrder =
        f.Ints("SELECT [IssueID] FROM [Ballot Issues] WHERE [BallotID] = 1 ORDER BY [Sequence]");
    const std::vector<CIssue*> issues = IssuesOf(ballot);
    ASSERT_EQ(issues.size(), issueOrder.size());
    for (std::size_t i = 0; i < issues.size(); ++i) {
        const int id = issueOrder[i];
        const std::vector<int> ids = f.Ints("SELECT [ConsiderationID] FROM [Consideration] WHERE [IssueID] = " +
                                            std::to_string(id) + " ORDER BY [ConsiderationID]");
        const int maximum = f.Ints("SELECT [MaxSelections] FROM [Issue] WHERE [IssueID] = " + std::to_string(id))[0];
        // A contest with write-ins gets as many of them as the voter may select: two listed
        // choices and a maximum of 2 make four in all.
        const int writeIns =
            f.Ints("SELECT [CanWriteIn] FROM [Issue] WHERE [IssueID] = " + std::to_string(id))[0] ? maximum : 0;
        ASSERT_EQ(issues[i]->GetConsiderationCount(), static_cast<int>(ids.size()) + writeIns) << id;
        for (std::size_t c = 0; c < ids.size(); ++c) {
            EXPECT_EQ(issues[i]->GetConsideration(static_cast<int>(c))->position, static_cast<int>(c));
            EXPECT_FALSE(issues[i]->GetConsideration(static_cast<int>(c))->IsWriteIn());
        }
        // Rotation runs over the listed choices only; write-ins are not part of the modulus.
        EXPECT_EQ(issues[i]->rotationModulus, ids.size()) << id;
        EXPECT_EQ(issues[i]->maxSelections, static_cast<std::uint32_t>(maximum));
        EXPECT_GE(issues[i]->page, 0) << "laid out";
    }
    EXPECT_TRUE(ballot.navBar);
}

TEST(ElectionDocBallot, WriteInsHaveTheirLinesAndTakePositionsAfterTheOthers) {
    BallotFixture f;
    // The trustee contest: vote for 2 with write-ins. Build Election leaves
    // its granularity empty (one line each); then three lines each.
    const int trustee = f.Ints("SELECT [IssueID] FROM [Issue] WHERE [CanWriteIn] <> 0")[0];
    // Here -1 stands for NULL in the column. NULL and 0 must both end in a single line.
    for (int granularity : {-1, 0, 3}) {
        f.Sql("UPDATE [Issue] SET [ConsiderationGranularity] = " +
              (granularity < 0 ? std::string("NULL") : std::to_string(granularity)) +
              " WHERE [IssueID] = " + std::to_string(trustee));
        CBallot& ballot = f.Build();
        CIssue* issue = nullptr;
        for (CIssue* i : IssuesOf(ballot))
            if (i->maxSelections == 2) issue = i;
        ASSERT_NE(issue, nullptr);
        // The modulus counts the listed choices, so it is also the index of the first write-in:
        // after three listed choices the write-ins sit at 3 and 4.
        const int others = static_cast<int>(issue->rotationModulus);
        ASSERT_EQ(issue->GetConsiderationCount(), others + 2);
        for (int w = 0; w < 2; ++w) {
            const CConsideration& c = *issue->GetConsideration(others + w);
            EXPECT_TRUE(c.IsWriteIn());
            EXPECT_EQ(c.position, others + w);
            EXPECT_EQ(c.GetLineCount(), granularity == 3 ? 3 : 1) << granularity;
            EXPECT_NE(c.lines[0]->text->text.find("_________________"), std::string::npos);
        }
    }
}

// The steps share one election, and each starts from the rows the earlier ones left. A new step
// must allow for the tickets and headers still in place, or put its own changes back.
TEST(ElectionDocBallot, EdgesOfTheAssembly) {
    BallotFixture f;
    const std::vector<int> ids = f.Ints("SELECT [IssueID] FROM [Ballot Issues] WHERE [BallotID] = 1 ORDER BY [Sequence]");
    ASSERT_EQ(ids.size(), 3u);
    auto issue = [&](int n) { return std::to_string(ids[static_cast<std::size_t>(n)]); };
    const std::vector<int> sequences =
        f.Ints("SELECT [Sequence] FROM [Ballot Issues] WHERE [BallotID] = 1 ORDER BY [Sequence]");

    // One ticket gives one group; a ticket that comes back starts another.
    f.Sql("UPDATE [Issue] SET [TicketID] = 5");
    EXPECT_EQ(f.Build().GetGroupCount(), 1);
    // The tickets now run 5, 6, 5. Only neighbours with the same ticket share a group, so the
    // third issue does not rejoin the first and there are three groups.
    f.Sql("UPDATE [Issue] SET [TicketID] = 6 WHERE [IssueID] = " + issue(1));
    EXPECT_EQ(f.Build().GetGroupCount(), 3);

    // Two section headers over the same issue: the first is shown, above the
    // first issue of its range only, and the second never.
    const std::string from = std::to_string(sequences[0]), to = std::to_string(sequences[1]);
    // Header 90 covers the first two issues and header 91 only the first, so both compete for the
    // first issue. The second issue gets neither, although it lies within header 90's range.
    f.Sql("INSERT INTO [Header] VALUES (90, 1, 0, " + from + ", " + to + "), (91, 2, 0, " + from + ", " + from + ")");
    f.Sql("INSERT INTO [Header Text] ([HeaderID], [LanguageID], [Header]) VALUES (90, 1, 'First range'), "
          "(91, 1, 'Second range')");
    {
        const std::vector<CIssue*> issues = IssuesOf(f.Build());
        EXPECT_EQ(issues[0]->header->text, "First range");
        EXPECT_EQ(issues[1]->header->text, "");
        EXPECT_EQ(issues[2]->header->text, "");
    }

    // A choice left off keeps its position; its party and lines are consumed.
    f.Sql("UPDATE [Consideration] SET [Flags] = 1 WHERE [IssueID] = " + issue(0) + " AND [ConsiderationID] = 1");
    {
        const std::vector<CIssue*> issues = IssuesOf(f.Build());
        // The mayor's contest: Helen Brandt is left off, Oscar Delgado keeps
        // position 1 and his own line.
        ASSERT_EQ(issues[0]->GetConsiderationCount(), 1);
        const CConsideration& shown = *issues[0]->GetConsideration(0);
        EXPECT_EQ(shown.position, 1);
        ASSERT_EQ(shown.GetLineCount(), 1);
        EXPECT_NE(shown.lines[0]->text->text.find("Oscar Delgado"), std::string::npos);
        // The modulus still counts the choice left off, so it is 2 with one choice shown.
        EXPECT_EQ(issues[0]->rotationModulus, 2u);
    }
    f.Sql("UPDATE [Consideration] SET [Flags] = 0");

    // Rotation offsets: top to bottom takes the index, else its negative.
    f.Sql("UPDATE [Ballot Issues] SET [RotationIndex] = 2 WHERE [IssueID] = " + issue(0));
    f.Sql("UPDATE [Issue] SET [RotateT2B] = 0 WHERE [IssueID] = " + issue(0));
    EXPECT_EQ(IssuesOf(f.Build())[0]->rotation, -2);
    f.Sql("UPDATE [Issue] SET [RotateT2B] = -1 WHERE [IssueID] = " + issue(0));
    EXPECT_EQ(IssuesOf(f.Build())[0]->rotation, 2);

    // Lines of a choice the ballot does not have are passed over.
    f.Sql("INSERT INTO [Element Text] ([IssueID], [ConsiderationID], [ElementID], [LanguageID], [Text]) "
          "VALUES (" + issue(0) + ", 99, 1, 1, 'Nobody')");
    {
        const std::vector<CIssue*> issues = IssuesOf(f.Build());
        // The stray row for choice 99 belongs to the first issue. It must not upset the matching
        // of lines to that issue's real choices.
        for (const CIssue* i : issues)
            for (const auto& c : i->considerations) EXPECT_GE(c->GetLineCount(), 1);
    }

    // The precinct replaces its token in the ballot's footer (where the
    // sample names it), never in an issue's texts; no precinct row leaves it
    // empty.
    f.Sql("UPDATE [Issue Text] SET [Body] = 'At @precinct' WHERE [IssueID] = " + issue(2));
    {
        CBallot& ballot = f.Build();
        EXPECT_NE(ballot.footer->renderer.GetContents().find("Cedar Falls 1"), std::string::npos);
        EXPECT_EQ(ballot.footer->renderer.GetContents().find("@precinct"), std::string::npos);
        EXPECT_EQ(IssuesOf(ballot)[2]->body->text, "At @precinct");
    }
    EXPECT_EQ(f.Build(1, 1, 1, 999).footer->renderer.GetContents().find("Cedar Falls 1"), std::string::npos);
}

// Section headers as the host writes them, through Build Election: each
// stands above the first issue of its range of ballot positions, whatever
// the contests' ids and their own sequence numbers.
TEST(ElectionDocBallot, ASectionHeaderStandsAboveTheFirstIssueOfItsRange) {
    // The ballot's order differs from the order of ids and sequences: it lists 10, 20, 40, 30, 50.
    // Contest 40 therefore stands third with sequence 4, and contest 30 fourth with sequence 3.
    const nlohmann::json description = nlohmann::json::parse(R"({
      "election": { "id": 7, "title": "T", "voteCenter": { "key": 1, "id": 1, "label": "L" },
                    "counterBatch": { "key": 1, "id": 1 } },
      "languages": [ { "id": 1, "code": "en", "name": "English", "locale": 1033 } ],
      "districts": [ { "id": 1, "name": "D", "precincts": [ { "id": 101, "name": "P" } ] } ],
      "contests": [
        { "id": 40, "sequence": 4, "title": "Sheriff", "choices": [ { "name": "A" }, { "name": "B" } ] },
        { "id": 10, "sequence": 1, "title": "Mayor", "choices": [ { "name": "C" }, { "name": "D" } ] },
        { "id": 30, "sequence": 3, "kind": "question", "title": "Question 1" },
        { "id": 20, "sequence": 2, "title": "Clerk", "choices": [ { "name": "E" }, { "name": "F" } ] },
        { "id": 50, "sequence": 5, "kind": "question", "title": "Question 2" } ],
      "ballots": [ { "id": 1, "contests": [10, 20, 40, 30, 50] } ],
      "headers": [ { "id": 1, "type": "title" },
                   { "id": 2, "type": "section", "from": 10, "to": 40, "text": "Offices" },
                   { "id": 3, "type": "section", "from": 30, "to": 50, "text": "Questions" } ]
    })");
    BallotFixture f(electiongen::ElectionFromJson(description));
    // Ranges are stored as ballot places counted from 0. Contest 30 is at place 3; going by id or
    // sequence it would have been 2.
    EXPECT_EQ(f.Ints("SELECT [RaceFromSeq] FROM [Header] WHERE [Type] = 0 ORDER BY [HeaderID]"),
              (std::vector<int>{0, 3}));
    const std::vector<CIssue*> issues = IssuesOf(f.Build());
    const std::pair<const char*, const char*> expected[] = {
        {"Mayor", "Offices"}, {"Clerk", ""}, {"Sheriff", ""}, {"Question 1", "Questions"}, {"Question 2", ""}};
    ASSERT_EQ(issues.size(), std::size(expected));
    for (std::size_t i = 0; i < issues.size(); ++i) {
        EXPECT_NE(issues[i]->body->text.find(expected[i].first), std::string::npos) << i;
        const std::string& header = issues[i]->header->text;
        // An empty expectation is compared outright, because a search for an empty string succeeds
        // in any text and would prove nothing.
        if (*expected[i].second) {
            EXPECT_NE(header.find(expected[i].second), std::string::npos) << expected[i].first;
        } else {
            EXPECT_EQ(header, "") << expected[i].first;
        }
    }
}

// An unknown ballot number is noticed before the current ballot is given up, so the old pointer
// stays in use. With the view gone the build fails later, when the old ballot has been dropped,
// and the document holds none. Code that catches such an exception must allow for a null
// GetBallot.
TEST(ElectionDocBallot, AFailureBeforeTheBallotKeepsTheCurrentOneAndALaterOneLeavesNone) {
    BallotFixture f;
    CBallot* current = &f.Build();
    try {
        f.doc.BuildVoterBallot(&f.window, 99, 1, 1, 101);
        ADD_FAILURE() << "a ballot that is not there was built";
    } catch (const CAPPException& e) {
        EXPECT_EQ(std::string(e.what()), "No ballot defined for this voter.");
    }
    EXPECT_EQ(f.doc.GetBallot(), current);

    f.Sql("DROP VIEW [ElementsForBallot]");
    EXPECT_ANY_THROW(f.doc.BuildVoterBallot(&f.window, 1, 1, 1, 101));
    EXPECT_EQ(f.doc.GetBallot(), nullptr);
}

// COLORREF keeps red in its lowest byte while QRgb keeps blue there, so 0x000000FF, pure red,
// becomes 0xFFFF0000. The full alpha from qRgb matches what pixel() returns for an RGB32 image.
QRgb Rgb(const CColorStyle* color) {
    const COLORREF c = color->GetColor();
    return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// How many pixels of r in image have the colour.
int PixelsOf(const QImage& image, const RECT& r, QRgb colour) {
    // Right and bottom are exclusive: a box from 10 to 30 each way covers 400 pixels. Only exact
    // matches count, so the blended edge pixels of a smoothed glyph are left out.
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) n += image.pixel(x, y) == colour ? 1 : 0;
    return n;
}

TEST(ElectionDocBallot, EachChoiceIsDrawnInItsStateWithTheMarkInsideItsBox) {
    BallotFixture f;
    CBallot& ballot = f.Build();
    CIssue& mayor = *IssuesOf(ballot)[0];
    ASSERT_EQ(mayor.maxSelections, 1u);
    ASSERT_EQ(mayor.page, 0);
    // The voter touches the first choice, as the ballot view passes it on:
    // marked; the other is blocked at the maximum.
    const RECT first = mayor.GetConsideration(0)->rect;
    // The touch lands in the middle of the rectangle that the layout gave the choice.
    ballot.OnLButtonDown(&f.window, QPoint((first.left + first.right) / 2, (first.top + first.bottom) / 2));
    ASSERT_EQ(mayor.GetConsideration(0)->GetState(), 1);
    ASSERT_EQ(mayor.GetConsideration(1)->GetState(), 2);

    QImage image(1024, 768, QImage::Format_RGB32);
    // 3780 dots per metre is about 96 per inch (3780 x 0.0254 = 96.01). It fixes the scale of
    // point-sized text, which would otherwise follow Qt's default.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        ballot.Draw(painter, RECT{0, 0, 1024, 768});
    }
    image.save(QString::fromStdString(testsupport::ArtifactPath("ballots-drawn/mayor-marked.png").string()));

    std::vector<const CConsideration*> shown = {mayor.GetConsideration(0), mayor.GetConsideration(1)};
    for (const CIssue* other : IssuesOf(ballot))
        if (other != &mayor && other->page == 0 && other->GetConsiderationCount() > 0)
            shown.push_back(other->GetConsideration(0));  // unmarked
    for (const CConsideration* c : shown) {
        SCOPED_TRACE(c->GetState());
        const CVoteBoxStyle* style = c->voteBox->voteBoxStyle;
        ASSERT_NE(style, nullptr);
        const CTextStyle* face = TextStyleForState(style->m_select, c->GetState());
        const QRgb fill = Rgb(face->m_grid->m_background);
        // The box is filled in its state's colour, the mark centred inside it.
        const RECT box = c->voteBox->mark->rect;
        ASSERT_FALSE(box.IsEmpty());
        EXPECT_GE(box.left, c->voteBox->rect.left);
        EXPECT_LE(box.right, c->voteBox->rect.right);
        EXPECT_GE(box.top, c->voteBox->rect.top);
        EXPECT_LE(box.bottom, c->voteBox->rect.bottom);
        const int area = box.Width() * box.Height();
        // The mark covers part of the fill, so a third is enough: more than 300 pixels of a 30 by
        // 30 box.
        EXPECT_GT(PixelsOf(image, box, fill), area / 3);
        // Only the marked box shows the mark, in its own colour; no other box
        // shows the marked fill.
        const CTextStyle* marked = TextStyleForState(style->m_select, 1);
        if (c->GetState() == 1) {
            EXPECT_GT(PixelsOf(image, box, Rgb(marked->m_font->m_color)), area / 50);
        } else {
            // A single pixel of the marked fill fails here, so the other states need fills of a
            // different colour.
            EXPECT_EQ(PixelsOf(image, box, Rgb(marked->m_grid->m_background)), 0);
        }
    }
}

}  // namespace
