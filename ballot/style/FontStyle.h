#pragma once
// A font: face name, size (points, or relative to a rectangle), attribute
// and rotation flags, text colour, and the font last realised from it.

#include <QRect>
#include <cstdint>
#include <memory>
#include <string>

#include "ballot/style/StyleFont.h"
#include "platform/Object.h"

class CColorStyle;
class CColorStyleArray;
class QPaintDevice;

class CFontStyle : public CObject {
    DECLARE_SERIAL(CFontStyle)
public:
    static constexpr const char* kStyleName = "font";
    enum Flags : std::uint8_t {
        kBold = CStyleFont::kBold,
        kItalic = CStyleFont::kItalic,
        kUnderline = CStyleFont::kUnderline,
        kStrikeOut = CStyleFont::kStrikeOut,
    };

    CFontStyle();
    // Flags become lowBits plus 0x04, 0x08, 0x10, 0x20 for the four
    // switches; a percentage below 1 becomes 100.
    CFontStyle(CColorStyle* color, const std::string& faceName, std::int16_t size, std::uint16_t sizeMode,
               std::uint16_t percentage, bool bold, bool italic, bool underline, bool strikeOut,
               std::uint8_t lowBits);
    ~CFontStyle() override;

    const std::string& GetFaceName() const { return m_faceName; }
    // Sets the face name and looks its index up in the face table.
    void SetFaceName(const std::string& faceName);
    std::uint16_t GetFaceIndex() const { return m_faceIndex; }

    // Makes a new font for device and the reference rectangle (given as
    // left, top, width, height), replacing the previous one.
    void Realise(const QPaintDevice& device, const QRect& reference);
    // The font of the last realisation; null before the first.
    CStyleFont* GetFont() const { return m_font.get(); }

    // Stored data: colour index (i16), face name (string), size (i16), size
    // mode, percentage (u16), flags (u8). A colour of -1 reads as colour
    // style 0, so a font read from a file always has a colour.
    void SerializeRefs(CArchive& ar, const CColorStyleArray& colors, std::uint16_t major, std::uint16_t minor);

    CColorStyle* m_color = nullptr;
    std::int16_t m_size = 12;         // points; -1: by size mode and percentage
    std::uint16_t m_sizeMode = 0;
    std::uint16_t m_percentage = 100;
    std::uint8_t m_flags = 0;         // rotation code in the low two bits

private:
    std::string m_faceName;
    std::uint16_t m_faceIndex = 0;
    std::unique_ptr<CStyleFont> m_font;
};
