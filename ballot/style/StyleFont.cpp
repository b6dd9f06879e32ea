/*
 * Turns a font style's request into a QFont of a fixed pixel height, measures it, and lends it to
 * painters. The constructor works out and limits the height, packs the flags and takes the
 * metrics, after which the font does not change. Select and Restore form a pair around drawing and
 * share one set of saved painter settings, so a font can be in only one painter at a time.
 */
#include "ballot/style/StyleFont.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>

#include "ballot/style/FontTable.h"
#include "platform/Windows1252.h"

namespace {

// Face names are Windows-1252 bytes, so a name with a byte above 0x7F would be garbled if QString
// took it as UTF-8.
QString FaceToQString(const std::string& face) {
    const std::u16string text = Windows1252ToUtf16(face);
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// lowBits goes in unmasked, so the caller must keep it within the rotation bits. Bold and italic
// with rotation 1 give 0x04 + 0x08 + 0x01 = 0x0D.
std::uint8_t CStyleFont::MakeFlags(bool bold, bool italic, bool underline, bool strikeOut, int lowBits) {
    auto flags = static_cast<std::uint8_t>(lowBits);
    if (bold)
        flags |= kBold;
    if (italic)
        flags |= kItalic;
    if (underline)
        flags |= kUnderline;
    if (strikeOut)
        flags |= kStrikeOut;
    return flags;
}

// For example, 12 points at 96 dots per inch give 12 * 96 / 72 = 16. With points -1, mode 0 and 5
// percent of a height of 768, the result is 3840 / 100 = 38.
int CStyleFont::ComputePixelHeight(Size size, const QRect& reference, int dpiY) {
    if (size.points != -1)
        return size.points * dpiY / 72;
    // The stored word is read as signed, so 0xFFFF becomes mode -1 and is taken against the width.
    const int mode = static_cast<std::int16_t>(size.sizeMode);
    // Rectangle sides as the platform's rectangle has them (right and
    // bottom exclusive).
    const long long width = static_cast<long long>(reference.right()) + 1 - reference.left();
    const long long height = static_cast<long long>(reference.bottom()) + 1 - reference.top();
    long long pixels;
    if (mode == 2 || mode == 3 || mode == -1)
        pixels = size.percentage * width / 100;
    else if (mode == 0 || mode == 1 || mode < -1)
        pixels = size.percentage * height / 100;
    else
        pixels = mode;
    return static_cast<int>(pixels);
}

CStyleFont::CStyleFont(const CFontTable& faces, const QPaintDevice& device, const QRect& reference,
                       COLORREF textColor, std::uint16_t faceIndex, const std::string& faceName, Size size,
                       bool bold, bool italic, bool underline, bool strikeOut, int rotation)
    : m_faces(faces), m_faceIndex(faceIndex), m_textColor(textColor) {
    const int dpiY = device.logicalDpiY();
    m_pixelHeight = ComputePixelHeight(size, reference, dpiY);
    // The limits apply before the font is made, since QFont does not accept a pixel size of 0 or
    // less.
    if (m_pixelHeight <= 0)
        m_pixelHeight = DefaultPixelHeight(dpiY);
    else if (m_pixelHeight > kMaxPixelHeight)
        m_pixelHeight = kMaxPixelHeight;

    // The rotation is only recorded here for GetRotation and GetEscapement; the QFont itself stays
    // upright.
    m_flags = MakeFlags(bold, italic, underline, strikeOut, rotation & kRotationMask);

    // The face table never receives a face, so the style's own face name is
    // what reaches the font (the installed substitutions map the usual
    // faces onto their metric twins).
    const std::string face = m_faces.GetCount() > 0 ? m_faces.GetFace(faceIndex) : faceName;
    if (!face.empty())
        m_font.setFamily(FaceToQString(face));
    m_font.setPixelSize(m_pixelHeight);
    m_font.setWeight(bold ? QFont::Bold : QFont::Normal);
    m_font.setItalic(italic);
    m_font.setUnderline(underline);
    m_font.setStrikeOut(strikeOut);

    const QFontMetrics metrics(m_font, &device);
    m_textHeight = metrics.height();
    // What the measured height has beyond the requested one: a font of 16 pixels measuring 19 has
    // an internal leading of 3.
    m_internalLeading = m_textHeight - m_pixelHeight;
    m_externalLeading = metrics.leading();
}

QColor CStyleFont::GetTextColor() const {
    // A COLORREF keeps red in the lowest byte, so 0x0000FF is pure red and 0xFF0000 pure blue.
    return QColor(m_textColor & 0xFF, (m_textColor >> 8) & 0xFF, (m_textColor >> 16) & 0xFF);
}

int CStyleFont::GetEscapement() const {
    switch (GetRotation()) {
    case 1:
        return 900;
    case 2:
        return 1800;
    case 3:
        return 2700;
    default:
        return 0;
    }
}

int CStyleFont::Select(QPainter& painter) {
    // A second Select would save this font as the painter's own, and the original could no longer
    // be restored.
    if (m_selected)
        return 0;
    m_savedFont = painter.font();
    m_savedPen = painter.pen();
    m_savedBackgroundMode = painter.backgroundMode();
    painter.setFont(m_font);
    painter.setPen(GetTextColor());
    painter.setBackgroundMode(Qt::TransparentMode);
    m_selected = true;
    return 1;
}

// Needs the painter that Select was given. When several fonts are selected in turn, they must be
// restored in reverse order, or an earlier font stays behind.
int CStyleFont::Restore(QPainter& painter) {
    if (!m_selected)
        return 0;
    painter.setFont(m_savedFont);
    painter.setPen(m_savedPen);
    painter.setBackgroundMode(m_savedBackgroundMode);
    m_selected = false;
    return 1;
}

const QPaintDevice& StyleMeasuringDevice() {
    // Made once on first use and kept, so the returned reference stays valid. The image only
    // supplies a resolution: 96 / 0.0254 is about 3780.
    static const QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        // 96 dots per inch, in dots per metre.
        image.setDotsPerMeterX(3780);
        image.setDotsPerMeterY(3780);
        return image;
    }();
    return device;
}
