/*
 * Holds the description of a font and builds the drawable font from it on demand. Setting a name
 * also looks up its face index, and Realise combines both with the size, flags and colour.
 * Changing or reading the description leaves an already realised font as it was until Realise runs
 * again.
 */
#include "ballot/style/FontStyle.h"

#include "ballot/style/FontTable.h"
#include "ballot/style/StyleArrays.h"
#include "ballot/style/StyleSerialization.h"

IMPLEMENT_SERIAL(CFontStyle, 1)

CFontStyle::CFontStyle() {
    SetFaceName(std::string());
}

// The percentage is unsigned, so only 0 is replaced by 100.
CFontStyle::CFontStyle(CColorStyle* color, const std::string& faceName, std::int16_t size,
                       std::uint16_t sizeMode, std::uint16_t percentage, bool bold, bool italic, bool underline,
                       bool strikeOut, std::uint8_t lowBits)
    : m_color(color), m_size(size), m_sizeMode(sizeMode), m_percentage(percentage < 1 ? 100 : percentage),
      m_flags(CStyleFont::MakeFlags(bold, italic, underline, strikeOut, lowBits)) {
    SetFaceName(faceName);
}

CFontStyle::~CFontStyle() = default;

void CFontStyle::SetFaceName(const std::string& faceName) {
    m_faceName = faceName;
    m_faceIndex = TheFontTable().FindFace(faceName);
}

void CFontStyle::Realise(const QPaintDevice& device, const QRect& reference) {
    // Dropped first, so GetFont returns null rather than an outdated font if building the new one
    // throws.
    m_font.reset();
    // A font without a colour is realised with 0, which is black.
    const COLORREF color = m_color ? m_color->GetColor() : 0;
    m_font = std::make_unique<CStyleFont>(TheFontTable(), device, reference, color, m_faceIndex, m_faceName,
                                          CStyleFont::Size{m_size, m_sizeMode, m_percentage},
                                          (m_flags & kBold) != 0, (m_flags & kItalic) != 0,
                                          (m_flags & kUnderline) != 0, (m_flags & kStrikeOut) != 0,
                                          m_flags & CStyleFont::kRotationMask);
}

void CFontStyle::SerializeRefs(CArchive& ar, const CColorStyleArray& colors, std::uint16_t, std::uint16_t) {
    using namespace stylefield;
    if (ar.IsStoring()) {
        SerializeReference(ar, colors, m_color);
    } else {
        // Read by hand because -1 has a special meaning here: it selects colour 0, while 3, say,
        // resolves to colour 3. A null colour written as -1 therefore does not come back as null.
        const std::int16_t color = ar.ReadShort();
        m_color = color == -1 ? RequiredElement(ar, colors, 0, "a font without a colour")
                              : ResolveReference(ar, colors, color);
    }
    SerializeField(ar, m_faceName);
    SerializeField(ar, m_size);
    SerializeField(ar, m_sizeMode);
    SerializeField(ar, m_percentage);
    SerializeField(ar, m_flags);
    // The name was read straight into the member, which leaves the face index belonging to the old
    // name; this looks it up again.
    if (ar.IsLoading())
        SetFaceName(m_faceName);
}
