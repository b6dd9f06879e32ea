#pragma once
// A font style made real for a paint device: the font at its pixel height,
// its text colour and its measured metrics. Select puts it into a painter
// with the colour and a transparent background; Restore takes it out again.

#include <QColor>
#include <QFont>
#include <QPen>
#include <QRect>
#include <cstdint>
#include <string>

class CFontTable;
class QPaintDevice;
class QPainter;

using COLORREF = std::uint32_t;

class CStyleFont {
public:
    enum Flags : std::uint8_t {
        kRotationMask = 0x03,  // 0 none, 1 90, 2 180, 3 270 degrees
        kBold = 0x04,
        kItalic = 0x08,
        kUnderline = 0x10,
        kStrikeOut = 0x20,
    };

    // How a font style asks for its size: size in points, or with size -1
    // the size mode and percentage against the reference rectangle.
    struct Size {
        std::int16_t points = 12;
        std::uint16_t sizeMode = 0;
        std::uint16_t percentage = 100;
    };

    // Creates the font for device and measures it. The face comes from the
    // face table's entry faceIndex; while the table is empty, from the font
    // style's own faceName.
    CStyleFont(const CFontTable& faces, const QPaintDevice& device, const QRect& reference, COLORREF textColor,
               std::uint16_t faceIndex, const std::string& faceName, Size size, bool bold, bool italic,
               bool underline, bool strikeOut, int rotation);
    ~CStyleFont() = default;
    CStyleFont(const CStyleFont&) = delete;
    CStyleFont& operator=(const CStyleFont&) = delete;

    // The flags byte: lowBits (the rotation code) plus 0x04 bold, 0x08
    // italic, 0x10 underline, 0x20 strike-out.
    static std::uint8_t MakeFlags(bool bold, bool italic, bool underline, bool strikeOut, int lowBits);

    // The character height in pixels that size asks for on a device with
    // dpiY dots per inch: points x dpiY / 72; with size -1, a percentage of
    // the reference's width (modes 2, 3, -1) or height (0, 1, below -1), or
    // the mode itself (4 and more). Divisions truncate toward zero. May be
    // 0 or negative; the font then takes the default height. A height above
    // kMaxPixelHeight is made at that height.
    static int ComputePixelHeight(Size size, const QRect& reference, int dpiY);
    // The tallest font made: the font engine measures no taller one
    // correctly (its metrics overflow), and no screen shows one.
    static constexpr int kMaxPixelHeight = 16384;
    // The height a font of 0 or fewer pixels takes: 12 points on the device.
    static int DefaultPixelHeight(int dpiY) { return 12 * dpiY / 72; }

    // Puts the font, its colour and a transparent background into painter,
    // keeping what was there; 0 (and nothing done) when already selected.
    int Select(QPainter& painter);
    // Puts back what Select kept; 0 when the font is not selected.
    int Restore(QPainter& painter);
    bool IsSelected() const { return m_selected; }

    const QFont& GetFont() const { return m_font; }
    QColor GetTextColor() const;
    COLORREF GetTextColorRef() const { return m_textColor; }
    std::uint16_t GetFaceIndex() const { return m_faceIndex; }
    int GetPixelHeight() const { return m_pixelHeight; }
    std::uint8_t GetFlags() const { return m_flags; }
    int GetRotation() const { return m_flags & kRotationMask; }
    // Angle of the text's baseline in tenths of a degree (0, 900, 1800, 2700).
    int GetEscapement() const;
    int GetTextHeight() const { return m_textHeight; }
    int GetInternalLeading() const { return m_internalLeading; }
    int GetExternalLeading() const { return m_externalLeading; }

private:
    QFont m_font;
    const CFontTable& m_faces;
    std::uint16_t m_faceIndex;
    int m_pixelHeight;
    std::uint8_t m_flags;
    COLORREF m_textColor;
    int m_textHeight = 0;
    int m_internalLeading = 0;
    int m_externalLeading = 0;

    bool m_selected = false;
    QFont m_savedFont;
    QPen m_savedPen;
    Qt::BGMode m_savedBackgroundMode = Qt::TransparentMode;
};

// The device that style sheets realise their fonts for: 96 dots per inch,
// the resolution of every ballot screen.
const QPaintDevice& StyleMeasuringDevice();
