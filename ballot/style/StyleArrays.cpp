/*
 * Builds the arrays of a style sheet and moves them to and from an archive. Each AddStyle wraps a
 * new style in a unique_ptr and hands it to the array, while the style pointers passed in still
 * belong to other arrays. For storing and loading, SerializeElements handles the shared array form
 * and gives the elements to a lambda, which passes on the version words and the arrays that the
 * references index. Those arrays must therefore be filled first. Bevels, grids, fonts and texts
 * also gain one default style when an old version is loaded.
 */
#include "ballot/style/StyleArrays.h"

#include <memory>

#include "ballot/style/StyleSerialization.h"

using stylefield::RequiredElement;

namespace {

// An older version lacks an element its later readers expect.
bool IsVersion10(std::uint16_t major, std::uint16_t minor) {
    // Version 1.0 passes and 1.1 does not, so an array stored as 1.1 gets no second default. A
    // major of 0 with minor 0 counts as old too.
    return major <= 1 && minor == 0;
}

}  // namespace

std::uint16_t CColorStyleArray::AddStyle(COLORREF color) {
    return Add(std::make_unique<CColorStyle>(color));
}

// Colours refer to no other style, so this array needs no companion and can be the first one read.
void CColorStyleArray::Serialize(CArchive& ar) {
    SerializeElements(ar, {1, 0}, [&](CColorStyle& style, std::uint16_t major, std::uint16_t minor) {
        style.SerializeRefs(ar, major, minor);
    });
}

// The colours must be elements of the colour array later given to SerializeRefs. References are
// stored as indexes, and a colour from elsewhere would be written as -1 and come back as null.
std::uint16_t CBevelStyleArray::AddStyle(CColorStyle* edge1, CColorStyle* edge2, CColorStyle* edge3,
                                         CColorStyle* edge4, CColorStyle* fifth, std::int16_t kindFlags,
                                         std::int16_t sides, std::int16_t sideWidth, std::int16_t topWidth,
                                         std::int16_t inset, std::int32_t cornerLines) {
    return Add(std::make_unique<CBevelStyle>(edge1, edge2, edge3, edge4, fifth, kindFlags, sides, sideWidth,
                                             topWidth, inset, cornerLines));
}

void CBevelStyleArray::SerializeRefs(CArchive& ar, const CColorStyleArray& colors) {
    // The version is kept because the default below depends on what the archive held, not on the
    // 1.1 given here.
    const Version read = SerializeElements(ar, {1, 1}, [&](CBevelStyle& style, std::uint16_t major, std::uint16_t minor) {
        style.SerializeRefs(ar, colors, major, minor);
    });
    // The extra bevel is added only on loading and only after the stored ones are in, so the
    // indexes in the file keep their meaning.
    if (ar.IsLoading() && IsVersion10(read.major, read.minor)) {
        const char* needer = "A version 1.0 bevel array";
        // Looked up on its own because it serves twice, as third edge and as fifth colour. It is
        // also the first check: a sheet of three colours is refused for lacking colour 3.
        CColorStyle* shade3 = RequiredElement(ar, colors, 3, needer);
        AppendDefault(ar, std::make_unique<CBevelStyle>(RequiredElement(ar, colors, 1, needer),
                                                        RequiredElement(ar, colors, 2, needer), shade3,
                                                        RequiredElement(ar, colors, 4, needer), shade3, 6, 15, 5,
                                                        5, 0, 1));
    }
}

std::uint16_t CGridStyleArray::AddStyle(CColorStyle* background, CColorStyle* foreground, CBevelStyle* bevel,
                                        std::uint16_t kind, std::uint16_t sides, std::uint16_t sideBand,
                                        std::uint16_t topBand, std::int32_t outline, std::int32_t marginFill,
                                        std::uint16_t inset, CGridStyle::Edges padding, CGridStyle::Edges margins) {
    return Add(std::make_unique<CGridStyle>(background, foreground, bevel, kind, sides, sideBand, topBand, outline,
                                            marginFill, inset, padding, margins));
}

// Both arrays must be complete, including any default bevel, before grids are read, because a
// stored index at or beyond the array's size is refused.
void CGridStyleArray::SerializeRefs(CArchive& ar, const CColorStyleArray& colors, const CBevelStyleArray& bevels) {
    const Version read = SerializeElements(ar, {1, 2}, [&](CGridStyle& style, std::uint16_t major, std::uint16_t minor) {
        style.SerializeRefs(ar, colors, bevels, major, minor);
    });
    // Grids were extended later than the other arrays: versions 1.0 and 1.1 both lack the default
    // and only 1.2 has it, so IsVersion10 would miss the 1.1 sheets.
    if (ar.IsLoading() && read.major <= 1 && read.minor <= 1) {
        const char* needer = "A grid array of version 1.1 or before";
        CColorStyle* color = RequiredElement(ar, colors, 3, needer);
        // Index 57 means at least 58 bevels. An old bevel array that stored 57 can still satisfy
        // this, as its own default then takes index 57.
        CBevelStyle* bevel = RequiredElement(ar, bevels, 57, needer);
        // One colour serves as background and foreground. Kind, bands, outline and inset are 0,
        // sides is 15, margin fill is 1, and the empty Edges give no padding or margins.
        AppendDefault(ar, std::make_unique<CGridStyle>(color, color, bevel, 0, 15, 0, 0, 0, 1, 0,
                                                       CGridStyle::Edges{}, CGridStyle::Edges{}));
    }
}

std::uint16_t CFontStyleArray::AddStyle(CColorStyle* color, const std::string& faceName, std::int16_t size,
                                        std::uint16_t sizeMode, std::uint16_t percentage, bool bold, bool italic,
                                        bool underline, bool strikeOut, std::uint8_t lowBits) {
    return Add(std::make_unique<CFontStyle>(color, faceName, size, sizeMode, percentage, bold, italic, underline,
                                            strikeOut, lowBits));
}

void CFontStyleArray::SerializeRefs(CArchive& ar, const CColorStyleArray& colors) {
    const Version read = SerializeElements(ar, {1, 1}, [&](CFontStyle& style, std::uint16_t major, std::uint16_t minor) {
        style.SerializeRefs(ar, colors, major, minor);
    });
    if (ar.IsLoading() && IsVersion10(read.major, read.minor)) {
        // Needs at least eleven colours; with ten or fewer the load ends in a format error instead
        // of a font without colour.
        CColorStyle* color = RequiredElement(ar, colors, 10, "A version 1.0 font array");
        // After the size of 14 come size mode 0 and percentage 100, then the four style switches
        // off and low bits 0.
        AppendDefault(ar, std::make_unique<CFontStyle>(color, "Arial", 14, 0, 100, false, false, false, false, 0));
    }
}

// Must run after SerializeRefs, so that the default font of an old sheet is realised along with
// the stored ones.
void CFontStyleArray::CreateFonts(const QPaintDevice& device, const QRect& reference) {
    // The counter is an int and is narrowed only for the call, so it cannot wrap round before it
    // reaches the size.
    for (int i = 0; i < GetSize(); ++i)
        GetAt(static_cast<std::uint16_t>(i))->Realise(device, reference);
}

std::uint16_t CTextStyleArray::AddStyle(CGridStyle* grid, CFontStyle* font, std::uint16_t alignment,
                                        std::int32_t clipToText, std::int32_t wordWrap, std::uint16_t spareWord) {
    return Add(std::make_unique<CTextStyle>(grid, font, alignment, clipToText, wordWrap, spareWord));
}

// Grids and fonts may have gained their own defaults by now, and the lookups below count those as
// well.
void CTextStyleArray::SerializeRefs(CArchive& ar, const CGridStyleArray& grids, const CFontStyleArray& fonts) {
    const Version read = SerializeElements(ar, {1, 1}, [&](CTextStyle& style, std::uint16_t major, std::uint16_t minor) {
        style.SerializeRefs(ar, grids, fonts, major, minor);
    });
    if (ar.IsLoading() && IsVersion10(read.major, read.minor)) {
        const char* needer = "A version 1.0 text array";
        // Grid 55 and font 48 ask for at least 56 grids and 49 fonts. The grid is checked first,
        // so a sheet short of both is refused for the grid.
        CGridStyle* grid = RequiredElement(ar, grids, 55, needer);
        CFontStyle* font = RequiredElement(ar, fonts, 48, needer);
        // Alignment 2, no clipping to the text, word wrap on and a spare word of 0.
        AppendDefault(ar, std::make_unique<CTextStyle>(grid, font, 2, 0, 1, 0));
    }
}

void CSelectStyleArray::SerializeRefs(CArchive& ar, const CTextStyleArray& texts) {
    SerializeElements(ar, {1, 0}, [&](CSelectStyle& style, std::uint16_t major, std::uint16_t minor) {
        style.SerializeRefs(ar, texts, major, minor);
    });
}

void CPicStyleArray::Serialize(CArchive& ar) {
    SerializeElements(ar, {1, 0}, [&](CPicStyle& style, std::uint16_t major, std::uint16_t minor) {
        style.SerializeRefs(ar, major, minor);
    });
}

void CPicTextStyleArray::SerializeRefs(CArchive& ar, const CPicStyleArray& pictures, const CTextStyleArray& texts) {
    SerializeElements(ar, {1, 0}, [&](CPicTextStyle& style, std::uint16_t major, std::uint16_t minor) {
        style.SerializeRefs(ar, pictures, texts, major, minor);
    });
}

void CButtonStyleArray::SerializeRefs(CArchive& ar, const CPicTextStyleArray& faces) {
    SerializeElements(ar, {1, 0}, [&](CButtonStyle& style, std::uint16_t major, std::uint16_t minor) {
        style.SerializeRefs(ar, faces, major, minor);
    });
}

// The variant comes from the caller, not from the version words. Writer and reader must use the
// same one, or everything after the first vote box is read out of step.
void CVoteBoxStyleArray::SerializeRefs(CArchive& ar, const CSelectStyleArray& selects, ProgramVariant variant) {
    SerializeElements(ar, {1, 0}, [&](CVoteBoxStyle& style, std::uint16_t major, std::uint16_t minor) {
        style.SerializeRefs(ar, selects, major, minor, variant);
    });
}

void CVoteStyleArray::SerializeRefs(CArchive& ar, const CGridStyleArray& grids, const CSelectStyleArray& selects,
                                    const CVoteBoxStyleArray& voteBoxes) {
    SerializeElements(ar, {1, 0}, [&](CVoteStyle& style, std::uint16_t major, std::uint16_t minor) {
        style.SerializeRefs(ar, grids, selects, voteBoxes, major, minor);
    });
}

void CIssueStyleArray::SerializeRefs(CArchive& ar, const CGridStyleArray& grids, const CTextStyleArray& texts,
                                     const CVoteStyleArray& votes) {
    // The array is at 1.1 but adds no default for 1.0; the version words go to the issue styles,
    // which receive them with their references.
    SerializeElements(ar, {1, 1}, [&](CIssueStyle& style, std::uint16_t major, std::uint16_t minor) {
        style.SerializeRefs(ar, grids, texts, votes, major, minor);
    });
}

void CIssueGroupStyleArray::SerializeRefs(CArchive& ar, const CTextStyleArray& texts, const CIssueStyleArray& issues) {
    SerializeElements(ar, {1, 0}, [&](CIssueGroupStyle& style, std::uint16_t major, std::uint16_t minor) {
        style.SerializeRefs(ar, texts, issues, major, minor);
    });
}
