/*
 * Checks how a whole style sheet is written, read, refused and fitted to an election. Expected
 * bytes are put together by small helpers that mirror the archive format, while other helpers
 * write sheets with older array versions or damage good bytes at known offsets. A sheet is
 * thirteen arrays followed by the ballot style, and references are indexes into arrays that come
 * earlier, so their order is part of the format. Loading has to be all or nothing, and the two
 * program variants store different fields.
 */
#include <gtest/gtest.h>

#include <string>

#include "SampleStyleSheet.h"
#include "TestSupport.h"
#include "ballot/style/StyleSheet.h"
#include "election/util/APPException.h"
#include "platform/Archive.h"
#include "platform/FileException.h"

namespace {

// The low byte comes first, so 0x8001 becomes the bytes 01 80. Values above 16 bits lose their
// upper part.
std::string Word(unsigned value) {
    return {static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

// The low word comes first as well, so 0x00FFFFFF becomes FF FF FF 00.
std::string DWord(std::uint32_t value) {
    return Word(value & 0xFFFF) + Word(value >> 16);
}

// One byte holds the length, which is right for short texts only; from 255 characters on the
// archive uses a longer form.
std::string Text(const std::string& text) {
    return std::string(1, static_cast<char>(text.size())) + text;
}

// An array without elements still writes its version, but no class record, since that comes with
// the first object.
std::string EmptyArray(unsigned major, unsigned minor) {
    return Word(0) + Word(major) + Word(minor);
}

// The thirteen arrays of a sheet without styles, at the versions written.
std::string EmptyArrays() {
    // The order is colours, bevels, grids, fonts, texts, selects, pictures, picture texts,
    // buttons, vote boxes, votes, issues and issue groups. Bevels, fonts, texts and issues stand
    // at 1.1, grids at 1.2 and the rest at 1.0.
    return EmptyArray(1, 0) + EmptyArray(1, 1) + EmptyArray(1, 2) + EmptyArray(1, 1) + EmptyArray(1, 1) +
           EmptyArray(1, 0) + EmptyArray(1, 0) + EmptyArray(1, 0) + EmptyArray(1, 0) + EmptyArray(1, 0) +
           EmptyArray(1, 0) + EmptyArray(1, 1) + EmptyArray(1, 0);
}

std::string DefaultBallotStyle() {
    std::string bytes = Word(1) + Word(0);
    // There are eight references to grids, texts and the issue group, and six to button styles.
    // 0xFFFF stands for no reference.
    for (int i = 0; i < 14; ++i)
        bytes += Word(0xFFFF);
    // The layout comes in the order header, footer, columns, navigation height, navigation
    // position and bar flag.
    for (unsigned value : {50, 30, 3, 80, 3, 1})
        bytes += Word(value);
    bytes += Text("Page %d of %d");
    const char* triples[6][2] = {{"Next Page", "NextPagePic.ICO"}, {"Previous Page", "PrevPagePic.ICO"},
                                 {"Done Voting", "FinishPic.ICO"}, {"Start", "ProceedPic.ICO"},
                                 {"Review", "ReviewPic.ICO"},       {"Record", "RecordPic.ICO"}};
    for (const auto& triple : triples)
        bytes += Text(triple[0]) + Text(triple[1]) + DWord(1);
    return bytes;
}

// Where the ballot style starts in a sheet's bytes.
std::size_t BallotStyleOffset(CStyleSheet& sheet, const std::string& bytes) {
    // The ballot style stands last and stores references as plain indexes without class records.
    // Written alone it is therefore as long as it is inside the sheet, and its start follows from
    // the total length.
    CArchive ar(CArchive::store, "ballot style");
    sheet.m_ballotStyle.SerializeRefs(ar, sheet.m_grids, sheet.m_texts, sheet.m_buttons, sheet.m_issueGroups,
                                      sheet.GetVariant());
    return bytes.size() - ar.GetStoredBytes().size();
}

// Overwrites in place and keeps the length, so offsets worked out for the good bytes still hold
// for what follows the patch.
std::string Patch(std::string bytes, std::size_t at, const std::string& with) {
    return bytes.replace(at, with.size(), with);
}

// Why a sheet's bytes are refused; "" when they are read.
std::string LoadError(const std::string& bytes, ProgramVariant variant = ProgramVariant::Terminal) {
    CStyleSheet sheet(variant);
    // Other kinds of exception are not caught here and make the calling test fail.
    try {
        sheet.LoadFromBytes(bytes, "layout.sty");
    } catch (const CException& e) {
        return e.GetMessage();
    }
    return {};
}

// Writes a sheet with chosen versions for the arrays whose older versions
// read differently.
struct Versions {
    // Each pair is major, then minor, and starts at the version a sheet writes today. A test
    // changes just the numbers it is about.
    std::uint16_t bevel[2] = {1, 1};
    std::uint16_t grid[2] = {1, 2};
    std::uint16_t font[2] = {1, 1};
    std::uint16_t text[2] = {1, 1};
    std::uint16_t issue[2] = {1, 1};
};

// Repeats by hand how an array is stored, because the arrays' own writing uses the current
// version. The object records of all elements come first, then the version, and only then the
// fields of each element. The callback gets the version so that it can leave out fields which that
// version did not have.
template <class Array, class Data>
void WriteArray(CArchive& ar, Array& array, const std::uint16_t version[2], Data data) {
    ar.WriteCount(static_cast<std::uint32_t>(array.GetSize()));
    for (int i = 0; i < array.GetSize(); ++i)
        ar.WriteObject(array.GetAt(static_cast<std::uint16_t>(i)));
    ar.WriteWord(version[0]);
    ar.WriteWord(version[1]);
    for (int i = 0; i < array.GetSize(); ++i)
        data(*array.GetAt(static_cast<std::uint16_t>(i)), version[0], version[1]);
}

std::string WriteWithVersions(CStyleSheet& s, const Versions& v) {
    CArchive ar(CArchive::store, "versions");
    // The order has to be that of the sheet itself, since the reader takes the arrays in turn and
    // resolves each index against arrays it already has. A single archive is used throughout
    // because class and object numbers run on from one array to the next.
    s.m_colors.Serialize(ar);
    WriteArray(ar, s.m_bevels, v.bevel, [&](CBevelStyle& e, auto M, auto m) { e.SerializeRefs(ar, s.m_colors, M, m); });
    WriteArray(ar, s.m_grids, v.grid,
               [&](CGridStyle& e, auto M, auto m) { e.SerializeRefs(ar, s.m_colors, s.m_bevels, M, m); });
    WriteArray(ar, s.m_fonts, v.font, [&](CFontStyle& e, auto M, auto m) { e.SerializeRefs(ar, s.m_colors, M, m); });
    WriteArray(ar, s.m_texts, v.text,
               [&](CTextStyle& e, auto M, auto m) { e.SerializeRefs(ar, s.m_grids, s.m_fonts, M, m); });
    s.m_selects.SerializeRefs(ar, s.m_texts);
    s.m_pictures.Serialize(ar);
    s.m_picTexts.SerializeRefs(ar, s.m_pictures, s.m_texts);
    s.m_buttons.SerializeRefs(ar, s.m_picTexts);
    s.m_voteBoxes.SerializeRefs(ar, s.m_selects, s.GetVariant());
    s.m_votes.SerializeRefs(ar, s.m_grids, s.m_selects, s.m_voteBoxes);
    WriteArray(ar, s.m_issues, v.issue,
               [&](CIssueStyle& e, auto M, auto m) { e.SerializeRefs(ar, s.m_grids, s.m_texts, s.m_votes, M, m); });
    s.m_issueGroups.SerializeRefs(ar, s.m_texts, s.m_issues);
    s.m_ballotStyle.SerializeRefs(ar, s.m_grids, s.m_texts, s.m_buttons, s.m_issueGroups, s.GetVariant());
    return ar.GetStoredBytes();
}

// As many styles as the defaults of version-1.0 sheets name: 11 colours,
// 58 bevels, 56 grids, 48 fonts (the 49th is the one such sheets gain),
// 49 texts and one issue whose body is text 48.
void BuildLegacyContents(CStyleSheet& s) {
    for (int i = 0; i < 11; ++i)
        s.m_colors.AddStyle(ColorRef(i, i, i));
    for (int i = 0; i < 58; ++i)
        s.m_bevels.AddStyle(s.m_colors.GetAt(0), nullptr, nullptr, nullptr, nullptr, -1, 15, 1, 1, 0, 0);
    // The padding is 1 to 4 and the margins are 5 to 8, so a test can tell whether margins were
    // read or left at zero.
    for (int i = 0; i < 56; ++i)
        s.m_grids.AddStyle(s.m_colors.GetAt(1), nullptr, s.m_bevels.GetAt(1), 1, 15, 1, 1, 0, 1, 0, {1, 2, 3, 4},
                           {5, 6, 7, 8});
    for (int i = 0; i < 48; ++i)
        s.m_fonts.AddStyle(s.m_colors.GetAt(2), "Arial", static_cast<std::int16_t>(10 + i % 20), 0, 100, false,
                           false, false, false, 0);
    for (int i = 0; i < 49; ++i)
        s.m_texts.AddStyle(s.m_grids.GetAt(0), s.m_fonts.GetAt(0), 5, 0, 1, static_cast<std::uint16_t>(i));
    auto issue = std::make_unique<CIssueStyle>();
    // Both are away from text 48, so it shows whether the body was replaced and the title left
    // alone.
    issue->m_body = s.m_texts.GetAt(3);
    issue->m_title = s.m_texts.GetAt(7);
    s.m_issues.Add(std::move(issue));
}

}  // namespace

TEST(StyleSheetTest, AnEmptySheetIsTheArraysAndTheDefaultBallotStyle) {
    CStyleSheet terminal(ProgramVariant::Terminal);
    EXPECT_EQ(terminal.SaveToBytes(), EmptyArrays() + DefaultBallotStyle());
    // The check-in station's ballot style carries two more values.
    CStyleSheet checkIn(ProgramVariant::CheckIn);
    // The two additional values are 32 bits each and stand at the very end.
    EXPECT_EQ(checkIn.SaveToBytes(), EmptyArrays() + DefaultBallotStyle() + DWord(0) + DWord(0));
}

TEST(StyleSheetTest, ColourAndBevelRecordsAreNumberedThroughTheFile) {
    CStyleSheet sheet(ProgramVariant::Terminal);
    sheet.m_colors.AddStyle(0x00FFFFFF);
    const std::string oneColor = sheet.SaveToBytes();
    // This is the count, then the record of the first object: 0xFFFF announces a new class,
    // followed by schema 1, the length of the name and the name. The version and the colour itself
    // come after the object list.
    const std::string golden =
        Word(1) + Word(0xFFFF) + Word(1) + Word(11) + "CColorStyle" + Word(1) + Word(0) + DWord(0x00FFFFFF);
    EXPECT_EQ(oneColor.substr(0, golden.size()), golden);

    sheet.m_colors.AddStyle(0x00000000);
    CColorStyle* black = sheet.m_colors.GetAt(1);
    sheet.m_bevels.AddStyle(black, nullptr, nullptr, nullptr, nullptr, 6, 15, 5, 5, 0, 1);
    sheet.m_bevels.AddStyle(nullptr, nullptr, nullptr, nullptr, black, -1, -1, 0, 0, 0, 0);
    const std::string bytes = sheet.SaveToBytes();
    // Classes and objects share one run of numbers. A further object of a known class is written
    // as 0x8000 plus the class number, which gives 0x8001 for the second colour and 0x8004 for the
    // second bevel.
    const std::string colors = Word(2) + Word(0xFFFF) + Word(1) + Word(11) + "CColorStyle" + Word(0x8001) + Word(1) +
                               Word(0) + DWord(0x00FFFFFF) + DWord(0);
    // Colour class 1, objects 2 and 3; bevel class 4, objects 5 and 6.
    const std::string bevels = Word(2) + Word(0xFFFF) + Word(1) + Word(11) + "CBevelStyle" + Word(0x8004) + Word(1) +
                               Word(1) + Word(1) + Word(0xFFFF) + Word(0xFFFF) + Word(0xFFFF) + Word(0xFFFF) +
                               Word(6) + Word(15) + Word(5) + Word(5) + Word(0) + DWord(1) + Word(0xFFFF) +
                               Word(0xFFFF) + Word(0xFFFF) + Word(0xFFFF) + Word(1) + Word(0xFFFF) + Word(0xFFFF) +
                               Word(0) + Word(0) + Word(0) + DWord(0);
    // Just the start is compared, as the remaining empty arrays and the ballot style follow.
    EXPECT_EQ(bytes.substr(0, colors.size() + bevels.size()), colors + bevels);
}

TEST(StyleSheetTest, EveryCrossReferenceSurvivesWriteReadWrite) {
    for (ProgramVariant variant : {ProgramVariant::Terminal, ProgramVariant::CheckIn}) {
        const bool checkIn = variant == ProgramVariant::CheckIn;
        CStyleSheet built(variant);
        BuildSampleStyleSheet(built);
        const std::string bytes = built.SaveToBytes();

        testsupport::TempDir dir;
        const std::string path = (dir / "layout.sty").string();
        built.Save(path);
        // Saving to a file must give the same bytes as saving to memory, since the other tests
        // work in memory.
        EXPECT_EQ(testsupport::ReadFileBytes(path), bytes);

        CStyleSheet read(variant);
        read.Load(path);
        // Equal bytes alone would not reveal two fields swapped in both reading and writing, so
        // the checks that follow look at the pointers and values themselves.
        EXPECT_EQ(read.SaveToBytes(), bytes);

        // References land on the elements with the same indexes.
        const CBallotStyle& ballot = read.m_ballotStyle;
        ASSERT_NE(ballot.m_issueGroup, nullptr);
        // The comparison is with the elements of the sheet that was read, so a pointer left on the
        // built sheet would fail.
        EXPECT_EQ(ballot.m_issueGroup->m_withoutSectionHeader, read.m_issues.GetAt(1));
        const CVoteStyle* vote = ballot.m_issueGroup->m_withSectionHeader->m_vote;
        ASSERT_NE(vote, nullptr);
        EXPECT_EQ(vote->m_voteBox, read.m_voteBoxes.GetAt(0));
        EXPECT_EQ(vote->m_voteBox->m_marks[1], std::string(300, 'X'));
        // A terminal sheet does not store this value, so the 7 set by the sample is lost and the
        // default of 1 remains.
        EXPECT_EQ(vote->m_voteBox->m_checkInValue, checkIn ? 7 : 1);
        EXPECT_EQ(read.m_grids.GetAt(1)->m_bevel, read.m_bevels.GetAt(0));
        EXPECT_EQ(read.m_bevels.GetAt(0)->m_fifthColor, read.m_colors.GetAt(4));
        EXPECT_EQ(read.m_texts.GetAt(1)->m_font->m_color, read.m_colors.GetAt(4));
        EXPECT_EQ(read.m_grids.GetAt(1)->m_margins, (CGridStyle::Edges{1, 0, 1, 0}));
        EXPECT_EQ(ballot.GetButtonStyle(BallotButton::Previous), read.m_buttons.GetAt(1));
        EXPECT_EQ(ballot.GetButtonText(BallotButton::Review).caption, "Review your choices");
        EXPECT_EQ(ballot.GetColumns(), 2);
        EXPECT_EQ(ballot.m_checkInValue2, checkIn ? -6 : 0);
        // Fonts are realised as the sheet is read: 30 % of 100 pixels.
        ASSERT_NE(read.m_fonts.GetAt(1)->GetFont(), nullptr);
        EXPECT_EQ(read.m_fonts.GetAt(1)->GetFont()->GetPixelHeight(), 30);

        const std::string name = checkIn ? "sample-checkin.sty" : "sample-terminal.sty";
        // The sheets are also kept as test artifacts and as starting inputs for fuzzing.
        testsupport::WriteFileBytes(testsupport::ArtifactPath("style-sheets/" + name), bytes);
        testsupport::SaveFuzzSeed("stylesheet", name, bytes);
    }
}

TEST(StyleSheetTest, TheProgramVariantsDoNotReadEachOthersSheets) {
    // An empty terminal sheet is 8 bytes too short for the check-in station, and a check-in sheet
    // leaves 8 bytes over for a terminal. With a vote box the two forms already part at its
    // check-in value, well before the end.
    for (bool withVoteBox : {false, true}) {
        CStyleSheet terminal(ProgramVariant::Terminal), checkIn(ProgramVariant::CheckIn);
        if (withVoteBox) {
            BuildSampleStyleSheet(terminal);
            BuildSampleStyleSheet(checkIn);
        }
        EXPECT_NE(LoadError(terminal.SaveToBytes(), ProgramVariant::CheckIn), "") << withVoteBox;
        EXPECT_NE(LoadError(checkIn.SaveToBytes(), ProgramVariant::Terminal), "") << withVoteBox;
    }
}

TEST(StyleSheetTest, ReferencesOutsideTheirArrayAreWrittenAsNone) {
    CStyleSheet other(ProgramVariant::Terminal);
    other.m_colors.AddStyle(0x123456);
    other.m_grids.AddStyle(nullptr, nullptr, nullptr, 1, 15, 1, 1, 0, 1, 0, {}, {});

    CStyleSheet sheet(ProgramVariant::Terminal);
    sheet.m_colors.AddStyle(0x00ABCDEF);
    // The colour belongs to another sheet, so it has no index in this one. It must be stored as no
    // reference, not as a wrong index; the same goes for the grid of the text below.
    sheet.m_fonts.AddStyle(other.m_colors.GetAt(0), "Arial", 12, 0, 100, false, false, false, false, 0);
    sheet.m_texts.AddStyle(other.m_grids.GetAt(0), sheet.m_fonts.GetAt(0), 5, 0, 1, 0);

    CStyleSheet read(ProgramVariant::Terminal);
    read.LoadFromBytes(sheet.SaveToBytes(), "layout.sty");
    EXPECT_EQ(read.m_texts.GetAt(0)->m_grid, nullptr);
    EXPECT_EQ(read.m_texts.GetAt(0)->m_font, read.m_fonts.GetAt(0));
    // A font without a colour reads back with the first colour.
    EXPECT_EQ(read.m_fonts.GetAt(0)->m_color, read.m_colors.GetAt(0));

    // ... which a sheet without colours does not have.
    CStyleSheet noColors(ProgramVariant::Terminal);
    noColors.m_fonts.AddStyle(nullptr, "Arial", 12, 0, 100, false, false, false, false, 0);
    // The font falls back to colour 0, and with an empty colour array that index is refused by
    // name.
    EXPECT_NE(LoadError(noColors.SaveToBytes()).find("colour style 0"), std::string::npos);
}

TEST(StyleSheetTest, OlderArrayVersionsReadWithoutTheirLaterFieldsAndGainTheirDefaults) {
    CStyleSheet legacy(ProgramVariant::Terminal);
    BuildLegacyContents(legacy);
    Versions v10;
    // Each entry is a pointer to the pair inside v10, so the assignment changes v10 itself and
    // sets all five arrays to version 1.0.
    for (auto* version : {v10.bevel, v10.grid, v10.font, v10.text, v10.issue})
        version[1] = 0;
    const std::string bytes = WriteWithVersions(legacy, v10);
    testsupport::SaveFuzzSeed("stylesheet", "version-1.0.sty", bytes);

    CStyleSheet read(ProgramVariant::Terminal);
    read.LoadFromBytes(bytes, "layout.sty");
    auto color = [&](int i) { return read.m_colors.GetAt(static_cast<std::uint16_t>(i)); };

    // The added bevel goes to the end, after the 58 written ones. Existing indexes therefore keep
    // their meaning, and the same holds for the added grid, font and text.
    ASSERT_EQ(read.m_bevels.GetSize(), 59);
    const CBevelStyle* bevel = read.m_bevels.GetAt(58);
    EXPECT_EQ(bevel->m_edgeColor1, color(1));
    EXPECT_EQ(bevel->m_edgeColor2, color(2));
    EXPECT_EQ(bevel->m_edgeColor3, color(3));
    EXPECT_EQ(bevel->m_edgeColor4, color(4));
    EXPECT_EQ(bevel->m_fifthColor, color(3));
    EXPECT_EQ(bevel->m_kindFlags, 6);
    EXPECT_EQ(bevel->m_sideWidth, 5);
    EXPECT_EQ(bevel->m_cornerLines, 1);
    EXPECT_EQ(read.m_bevels.GetIndex(bevel), 58);

    ASSERT_EQ(read.m_grids.GetSize(), 57);
    // Version 1.0 grids have no margins in the file, so they read as zero, while the padding next
    // to them is kept.
    EXPECT_EQ(read.m_grids.GetAt(0)->m_margins, CGridStyle::Edges{});
    EXPECT_EQ(read.m_grids.GetAt(0)->m_padding, (CGridStyle::Edges{1, 2, 3, 4}));
    const CGridStyle* grid = read.m_grids.GetAt(56);
    EXPECT_EQ(grid->m_background, color(3));
    EXPECT_EQ(grid->m_foreground, color(3));
    // This is the last bevel from the file and not the one that was just added at 58.
    EXPECT_EQ(grid->m_bevel, read.m_bevels.GetAt(57));
    EXPECT_EQ(grid->m_kind, 0);
    EXPECT_EQ(grid->m_sideBand, 0);

    ASSERT_EQ(read.m_fonts.GetSize(), 49);
    const CFontStyle* font = read.m_fonts.GetAt(48);
    EXPECT_EQ(font->GetFaceName(), "Arial");
    EXPECT_EQ(font->m_size, 14);
    EXPECT_EQ(font->m_color, color(10));
    ASSERT_NE(font->GetFont(), nullptr);
    // 14 points are 18.67 pixels, cut to 18. The added font has to be realised like the ones that
    // were read.
    EXPECT_EQ(font->GetFont()->GetPixelHeight(), 18);

    ASSERT_EQ(read.m_texts.GetSize(), 50);
    const CTextStyle* text = read.m_texts.GetAt(49);
    EXPECT_EQ(text->m_grid, read.m_grids.GetAt(55));
    // The added text uses the added font at index 48, so the fonts must be completed before the
    // texts.
    EXPECT_EQ(text->m_font, font);
    EXPECT_EQ(text->m_alignment, 2);
    EXPECT_EQ(text->m_wordWrap, 1);

    // An issue of version 1.0 takes text 48 as its body; version 1.1 keeps its own.
    EXPECT_EQ(read.m_issues.GetAt(0)->m_body, read.m_texts.GetAt(48));
    EXPECT_EQ(read.m_issues.GetAt(0)->m_title, read.m_texts.GetAt(7));
    // The same contents at the current versions gain nothing and keep their own body and margins,
    // so the differences above come from the version numbers alone.
    CStyleSheet current(ProgramVariant::Terminal);
    current.LoadFromBytes(WriteWithVersions(legacy, Versions{}), "layout.sty");
    EXPECT_EQ(current.m_issues.GetAt(0)->m_body, current.m_texts.GetAt(3));
    EXPECT_EQ(current.m_grids.GetSize(), 56);
    EXPECT_EQ(current.m_grids.GetAt(0)->m_margins, (CGridStyle::Edges{5, 6, 7, 8}));
}

TEST(StyleSheetTest, GridVersionsDecideMarginsAndTheAddedGrid) {
    struct Case {
        std::uint16_t major, minor;
        bool margins, gains;
    };
    // Within major version 1, margins start at minor 1 and the added grid is given up to minor 1,
    // so 1.1 is the one version with both. Any other major shown here gets neither, even 0.5 with
    // its higher minor.
    const Case cases[] = {
        {1, 0, false, true}, {1, 1, true, true}, {1, 2, true, false}, {2, 0, false, false}, {0, 5, false, false},
    };
    CStyleSheet legacy(ProgramVariant::Terminal);
    BuildLegacyContents(legacy);
    for (const Case& c : cases) {
        Versions versions;
        versions.grid[0] = c.major;
        versions.grid[1] = c.minor;
        CStyleSheet read(ProgramVariant::Terminal);
        read.LoadFromBytes(WriteWithVersions(legacy, versions), "layout.sty");
        EXPECT_EQ(read.m_grids.GetSize(), c.gains ? 57 : 56) << c.major << "." << c.minor;
        // The fourth margin is 8 in the legacy contents, so 0 means that margins were not read.
        EXPECT_EQ(read.m_grids.GetAt(0)->m_margins[3], c.margins ? 8 : 0) << c.major << "." << c.minor;
    }
}

TEST(StyleSheetTest, TheBallotStyleVersionWordsAreIgnored) {
    CStyleSheet sheet(ProgramVariant::Terminal);
    BuildSampleStyleSheet(sheet);
    const std::string bytes = sheet.SaveToBytes();
    // The ballot style begins with its two version words. Putting 7 and 7 there must neither stop
    // the reading nor survive it, as saving writes the normal version again.
    const std::string patched = Patch(bytes, BallotStyleOffset(sheet, bytes), Word(7) + Word(7));
    CStyleSheet read(ProgramVariant::Terminal);
    read.LoadFromBytes(patched, "layout.sty");
    EXPECT_EQ(read.SaveToBytes(), bytes);
}

TEST(StyleSheetTest, DamagedSheetsAreRefusedWithAClearError) {
    // One colour and two bevels: colour class 1 and object 2; bevel class 3,
    // objects 4 and 5. Offsets below are into these bytes.
    CStyleSheet sheet(ProgramVariant::Terminal);
    sheet.m_colors.AddStyle(0x00FFFFFF);
    sheet.m_bevels.AddStyle(sheet.m_colors.GetAt(0), nullptr, nullptr, nullptr, nullptr, 6, 15, 5, 5, 0, 1);
    sheet.m_bevels.AddStyle(nullptr, nullptr, nullptr, nullptr, nullptr, 6, 15, 5, 5, 0, 1);
    const std::string good = sheet.SaveToBytes();
    // The colour array is 2 bytes of count, 17 of object record, 4 of version and 4 of colour. The
    // record is tag, schema and name length at 2 bytes each plus 11 letters.
    const std::size_t bevelArray = 2 + 17 + 4 + 4;
    // Past the count and the 17 bytes of the first bevel's record comes the short tag of the
    // second.
    const std::size_t secondBevelTag = bevelArray + 2 + 17;
    // The field data starts after that 2-byte tag and the 4 bytes of version, with the first
    // bevel's first colour index.
    const std::size_t bevelData = secondBevelTag + 2 + 4;
    // If the format or the contents change, this stops the test before the patches hit the wrong
    // bytes.
    ASSERT_EQ(good.substr(secondBevelTag, 2), Word(0x8003));
    ASSERT_EQ(LoadError(good), "");

    struct Case {
        const char* what;
        std::string bytes;
        const char* says;
    };
    // Inside the bevel array the schema is at 4 and the class name at 8, and the replacement names
    // also have 11 letters, so nothing shifts. An index of 0xFFFE is -2, and only -1 means no
    // reference. A count of 0xFFFF announces a 32-bit count, here 65536 and over the limit, while
    // 0x7000 is 28672, within the limit but more than the file holds. The column count lies after
    // 4 bytes of version, 28 of references and 4 of header and footer height.
    const Case cases[] = {
        {"a reference beyond its array", Patch(good, bevelData, Word(1)), "colour style 1 goes beyond the 1"},
        {"a negative reference", Patch(good, bevelData, Word(0xFFFE)), "index -2 names no colour style"},
        {"an element of another class", Patch(good, secondBevelTag, Word(0x8001)), "contained an unexpected object"},
        {"a class record of another class", Patch(good, bevelArray + 8, "CColorStyle"), "CColorStyle stands where"},
        {"an unknown class", Patch(good, bevelArray + 8, "CBevelStylo"), "unexpected object"},
        {"schema 2", Patch(good, bevelArray + 4, Word(2)), "incorrect schema"},
        {"an empty element", Patch(good, secondBevelTag, Word(0)), "empty element at index 1"},
        {"a back reference", Patch(good, secondBevelTag, Word(0x0002)), "refers back"},
        {"a count beyond the limit", Word(0xFFFF) + DWord(0x10000) + good.substr(2), "at most 32768"},
        {"a count beyond the file", Patch(good, 0, Word(0x7000)), "past its end"},
        {"no column", Patch(good, BallotStyleOffset(sheet, good) + 4 + 28 + 4, Word(0)), "no column"},
        {"bytes after the ballot style", good + "x", "goes on for 1 byte after"},
    };
    for (const Case& c : cases) {
        const std::string error = LoadError(c.bytes);
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
        // The message must also name the file, so that an operator can tell which sheet is at
        // fault.
        EXPECT_NE(error.find("layout.sty "), std::string::npos) << c.what << ": " << error;
    }

    // Every cut of a sheet that uses all kinds of style is refused.
    CStyleSheet sample(ProgramVariant::CheckIn);
    BuildSampleStyleSheet(sample);
    const std::string full = sample.SaveToBytes();
    // Length 0 is included, and the check-in variant is used because it stores the additional
    // values. No prefix may pass as a shorter but complete sheet.
    for (std::size_t length = 0; length < full.size(); ++length)
        ASSERT_NE(LoadError(full.substr(0, length), ProgramVariant::CheckIn), "") << length;
}

TEST(StyleSheetTest, VersionOneSheetsWithoutTheNamedDefaultsAreRefused) {
    CStyleSheet sheet(ProgramVariant::Terminal);
    for (int i = 0; i < 5; ++i)
        sheet.m_colors.AddStyle(0);
    struct Case {
        const char* what;
        Versions versions;
        const char* says;
    };
    // Each set lowers the version of one array and leaves the others current, so the error can
    // come from that array's defaults alone.
    Versions font10, grid11, bevel10, issue10;
    font10.font[1] = 0;
    grid11.grid[1] = 1;
    bevel10.bevel[1] = 0;
    issue10.issue[1] = 0;
    // The default body is given to issues that were read, so without an issue the missing text 48
    // would not be noticed.
    sheet.m_issues.Add(std::make_unique<CIssueStyle>());
    const Case cases[] = {
        {"font 1.0 without colour 10", font10, "colour style 10"},
        {"grid 1.1 without bevel 57", grid11, "bevel style 57"},
        {"issue 1.0 without text 48", issue10, "text style 48"},
    };
    for (const Case& c : cases)
        EXPECT_NE(LoadError(WriteWithVersions(sheet, c.versions)).find(c.says), std::string::npos) << c.what;
    // Five colours are what a version 1.0 bevel array needs.
    EXPECT_EQ(LoadError(WriteWithVersions(sheet, bevel10)), "");
}

TEST(StyleSheetTest, LoadReplacesTheSheetOnlyWhenAllOfItWasRead) {
    CStyleSheet sheet(ProgramVariant::Terminal);
    BuildSampleStyleSheet(sheet);
    const std::string bytes = sheet.SaveToBytes();
    // The addresses are remembered, so the checks below show that a failed load kept the very same
    // elements and did not rebuild equal ones.
    const CColorStyle* firstColor = sheet.m_colors.GetAt(0);
    const CIssueGroupStyle* group = sheet.m_ballotStyle.m_issueGroup;

    // Three bytes short means that nearly everything has been read when the error comes, which is
    // the hardest case for leaving the sheet untouched.
    EXPECT_THROW(sheet.LoadFromBytes(bytes.substr(0, bytes.size() - 3), "layout.sty"), CArchiveException);
    EXPECT_EQ(sheet.m_colors.GetAt(0), firstColor);
    EXPECT_EQ(sheet.m_ballotStyle.m_issueGroup, group);
    EXPECT_EQ(sheet.SaveToBytes(), bytes);

    testsupport::TempDir dir;
    try {
        sheet.Load((dir / "missing.sty").string());
        FAIL() << "loaded a missing file";
    } catch (const CFileException& e) {
        EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
        EXPECT_EQ(e.m_strFileName, (dir / "missing.sty").string());
    }
    // A directory can be named but not read as a sheet, so it has to end in the same kind of error
    // as a missing file.
    EXPECT_THROW(sheet.Load(dir.path().string()), CFileException);
    EXPECT_THROW(sheet.Save((dir / "no-folder" / "layout.sty").string()), CFileException);
    EXPECT_EQ(sheet.m_colors.GetAt(0), firstColor);

    // RemoveAll empties the arrays; the ballot style keeps its values but no
    // longer points into them.
    sheet.RemoveAll();
    EXPECT_EQ(sheet.m_colors.GetSize(), 0);
    // The references have to be cleared together with the arrays, since they would otherwise point
    // to deleted elements.
    EXPECT_EQ(sheet.m_ballotStyle.m_issueGroup, nullptr);
    EXPECT_EQ(sheet.m_ballotStyle.GetButtonStyle(BallotButton::Next), nullptr);
    EXPECT_EQ(sheet.m_ballotStyle.GetColumns(), 2);
}

TEST(StyleSheetTest, AdjustingForAnElectionScalesTheVoteBoxAndTakesTheLayout) {
    CStyleSheet sheet(ProgramVariant::Terminal);
    BuildSampleStyleSheet(sheet);
    CVoteBoxStyle* box = sheet.m_voteBoxes.GetAt(0);
    box->m_boxWidth = 20;
    box->m_boxHeight = 20;
    const QSize screen(1024, 768);

    // The scale is a fixed-point number with 16 fraction bits, so 0x18000 / 0x10000 is 1.5 and the
    // box of 20 becomes 30.
    sheet.AdjustForElection({60, 40, 4, 90, 2, 0}, 0x18000, screen);  // a scale of 1.5
    EXPECT_EQ(box->m_boxWidth, 30);
    EXPECT_EQ(box->m_boxHeight, 30);
    // The area around the box is not scaled.
    EXPECT_EQ(box->m_boxAreaWidth, 64);
    const CBallotLayoutValues& layout = sheet.m_ballotStyle.GetLayout();
    EXPECT_EQ(layout.headerHeight, 60);
    EXPECT_EQ(layout.footerHeight, 40);
    EXPECT_EQ(layout.columns, 4);
    EXPECT_EQ(layout.navigationHeight, 90);
    EXPECT_EQ(layout.navigationPosition, 2);
    EXPECT_EQ(layout.barInColumn, 0);

    // A layout the screen cannot show changes nothing.
    EXPECT_THROW(sheet.AdjustForElection({60, 40, 0, 90, 2, 0}, 0x10000, screen), CAPPException);
    // The layout is fine here and the scale is at fault: at nearly 32768, a box of 30 would become
    // about 983000 pixels wide.
    EXPECT_THROW(sheet.AdjustForElection({60, 40, 2, 90, 2, 0}, 0x7FFFFFFF, screen), CAPPException);
    // Neither refusal has touched the box or the layout, so both are checked before anything is
    // changed.
    EXPECT_EQ(box->m_boxWidth, 30);
    EXPECT_EQ(sheet.m_ballotStyle.GetColumns(), 4);

    // A template whose ballot style does not lead to a vote box cannot be fitted.
    sheet.m_votes.GetAt(0)->m_voteBox = nullptr;
    try {
        sheet.AdjustForElection({60, 40, 2, 90, 2, 0}, 0x10000, screen);
        FAIL() << "fitted a template without a vote box";
    } catch (const CAPPException& e) {
        EXPECT_NE(e.GetMessage().find("vote box"), std::string::npos);
    }
    // This breaks the same path at its first step, which has to be noticed before the pointer is
    // followed.
    sheet.m_ballotStyle.m_issueGroup = nullptr;
    EXPECT_THROW(sheet.AdjustForElection({60, 40, 2, 90, 2, 0}, 0x10000, screen), CAPPException);
}

TEST(StyleSheetTest, MulDivRoundsHalvesAwayFromZero) {
    struct Case {
        std::int32_t a, b, c, result;
    };
    // 21 * 1.5 is 31.5 and goes to 32, and -3 / 2 is -1.5 and goes to -2. A divisor of 0 and a
    // result beyond 32 bits both give -1, which can also be a genuine result. In the last row the
    // product does not fit in 32 bits but the quotient does, so the multiplication must be done
    // with more.
    const Case cases[] = {
        {20, 0x18000, 0x10000, 30}, {21, 0x18000, 0x10000, 32}, {1, 1, 3, 0},     {2, 1, 3, 1},
        {-3, 1, 2, -2},             {3, -1, 2, -2},             {7, 1, 0, -1},    {0x7FFFFFFF, 2, 1, -1},
        {0x7FFFFFFF, 2, 2, 0x7FFFFFFF},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.result) << c.a << " * " << c.b << " / " << c.c;
}
