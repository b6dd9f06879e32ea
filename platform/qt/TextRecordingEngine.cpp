#include "platform/qt/TextRecordingEngine.h"

#include <QFontMetricsF>
#include <QPainterPath>
#include <QRawFont>
#include <QVariant>
#include <QAbstractScrollArea>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTextDocument>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cxxabi.h>
#include <typeinfo>

namespace {

// A line drawn within this of its own height keeps its shape: a drawing
// played into whole pixels may be a pixel short.
constexpr double kShapeTolerance = 1.0;
// Ink this close to the clip's edge counts as inside: the edge pixel of
// anti-aliased glyphs, whose measured box is rounded outwards.
constexpr double kInkTolerance = 1.5;

// The property dialog templates give each control its id by.
const char kControlId[] = "dialogControlId";

// The pixel size the font was resolved to for the device it was made for.
double PixelSizeOf(const QFont& font) {
    if (font.pixelSize() > 0)
        return font.pixelSize();
    return QRawFont::fromFont(font).pixelSize();
}

// The widget's own class (many of the programs' widgets declare no meta-object).
QString ClassName(const QWidget& widget) {
    const char* mangled = typeid(widget).name();
    int status = 0;
    char* plain = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    const QString name = QString::fromLatin1(status == 0 && plain ? plain : mangled);
    std::free(plain);
    return name;
}

// The glyphs' ink less the edge within which it counts as inside a clip.
QRectF InnerInk(const QRectF& ink) {
    return ink.adjusted(kInkTolerance, kInkTolerance, -kInkTolerance, -kInkTolerance);
}

bool ShowsPlainText(const QLabel& label) {
    if (label.text().isEmpty())
        return false;
    switch (label.textFormat()) {
    case Qt::PlainText: return true;
    case Qt::AutoText: return !Qt::mightBeRichText(label.text());
    default: return false;
    }
}

// The box a label lays its text out in, as QLabel does: its contents less
// its margin and its indent.
QRect TextBoxOf(const QLabel& label, Qt::Alignment align) {
    const int margin = label.margin();
    QRect box = label.contentsRect().adjusted(margin, margin, -margin, -margin);
    int indent = label.indent();
    if (indent < 0 && label.frameWidth() > 0)
        indent = label.fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - margin;
    if (indent > 0) {
        if (align & Qt::AlignLeft)
            box.setLeft(box.left() + indent);
        if (align & Qt::AlignRight)
            box.setRight(box.right() - indent);
        if (align & Qt::AlignTop)
            box.setTop(box.top() + indent);
        if (align & Qt::AlignBottom)
            box.setBottom(box.bottom() - indent);
    }
    return box;
}

}  // namespace

CTextRecordingEngine::CTextRecordingEngine(CTextRecordingDevice& device)
    : QPaintEngine(QPaintEngine::AllFeatures), m_device(device) {}

bool CTextRecordingEngine::begin(QPaintDevice* /*device*/) {
    // A widget painting through QWidget::render is given its area as the
    // system clip; the image's own engine keeps to it the way a window's does.
    m_device.m_image.paintEngine()->setSystemClip(systemClip());
    m_elements.clear();
    return m_painter.begin(&m_device.m_image);
}

bool CTextRecordingEngine::end() {
    m_elements.clear();
    return m_painter.end();
}

void CTextRecordingEngine::updateState(const QPaintEngineState& state) {
    const DirtyFlags dirty = state.state();
    if (dirty & DirtyPen)
        m_painter.setPen(state.pen());
    if (dirty & DirtyBrush)
        m_painter.setBrush(state.brush());
    if (dirty & DirtyBrushOrigin)
        m_painter.setBrushOrigin(state.brushOrigin());
    if (dirty & DirtyFont)
        m_painter.setFont(state.font());
    if (dirty & DirtyBackground)
        m_painter.setBackground(state.backgroundBrush());
    if (dirty & DirtyBackgroundMode)
        m_painter.setBackgroundMode(state.backgroundMode());
    // The transform first: a clip is given in the coordinates in effect.
    if (dirty & DirtyTransform)
        m_painter.setTransform(state.transform());
    if (dirty & DirtyClipRegion)
        m_painter.setClipRegion(state.clipRegion(), state.clipOperation());
    if (dirty & DirtyClipPath)
        m_painter.setClipPath(state.clipPath(), state.clipOperation());
    if (dirty & DirtyClipEnabled)
        m_painter.setClipping(state.isClipEnabled());
    if (dirty & DirtyHints)
        m_painter.setRenderHints(state.renderHints());
    if (dirty & DirtyCompositionMode)
        m_painter.setCompositionMode(state.compositionMode());
    if (dirty & DirtyOpacity)
        m_painter.setOpacity(state.opacity());
}

void CTextRecordingEngine::drawRects(const QRectF* rects, int count) {
    m_painter.drawRects(rects, count);
}

void CTextRecordingEngine::drawLines(const QLineF* lines, int count) {
    m_painter.drawLines(lines, count);
}

void CTextRecordingEngine::drawEllipse(const QRectF& rect) {
    m_painter.drawEllipse(rect);
}

void CTextRecordingEngine::drawPath(const QPainterPath& path) {
    m_painter.drawPath(path);
}

void CTextRecordingEngine::drawPoints(const QPointF* points, int count) {
    m_painter.drawPoints(points, count);
}

void CTextRecordingEngine::drawPolygon(const QPointF* points, int count, PolygonDrawMode mode) {
    switch (mode) {
    case OddEvenMode: m_painter.drawPolygon(points, count, Qt::OddEvenFill); break;
    case WindingMode: m_painter.drawPolygon(points, count, Qt::WindingFill); break;
    case ConvexMode: m_painter.drawConvexPolygon(points, count); break;
    case PolylineMode: m_painter.drawPolyline(points, count); break;
    }
}

void CTextRecordingEngine::drawPixmap(const QRectF& target, const QPixmap& pixmap, const QRectF& source) {
    m_painter.drawPixmap(target, pixmap, source);
}

void CTextRecordingEngine::drawTiledPixmap(const QRectF& target, const QPixmap& pixmap, const QPointF& offset) {
    m_painter.drawTiledPixmap(target, pixmap, offset);
}

void CTextRecordingEngine::drawImage(const QRectF& target, const QImage& image, const QRectF& source,
                                     Qt::ImageConversionFlags flags) {
    m_painter.drawImage(target, image, source, flags);
}

void CTextRecordingEngine::drawTextItem(const QPointF& origin, const QTextItem& item) {
    m_painter.drawTextItem(origin, item);
    Record(origin, item);
}

QPainterPath CTextRecordingEngine::ClipInEffect() const {
    QPainterPath area;
    area.addRect(m_device.m_image.rect());
    if (!systemClip().isEmpty()) {
        QPainterPath system;
        system.addRegion(systemClip());
        area = area.intersected(system);
    }
    if (m_painter.hasClipping())
        area = area.intersected(m_painter.transform().map(m_painter.clipPath()));
    return area;
}

void CTextRecordingEngine::Record(const QPointF& origin, const QTextItem& item) {
    const QString text = item.text();
    if (text.trimmed().isEmpty())
        return;
    const QFont font = item.font();
    const QTransform toDevice = m_painter.transform();
    const QFontMetricsF metrics(font);

    CDrawnText drawn;
    drawn.text = text;
    drawn.ink = toDevice.mapRect(metrics.tightBoundingRect(text).translated(origin));
    drawn.line = toDevice.mapRect(
        QRectF(origin.x(), origin.y() - item.ascent(), item.width(), item.ascent() + item.descent()));
    const double scaleX = std::hypot(toDevice.m11(), toDevice.m12());
    const double scaleY = std::hypot(toDevice.m21(), toDevice.m22());
    drawn.points = PixelSizeOf(font) * scaleX * 72.0 / 96.0;
    const int stretch = font.stretch();
    const double ownHeight = metrics.ascent() + metrics.descent();
    drawn.squeezed = std::abs(scaleX - scaleY) * ownHeight > kShapeTolerance ||
                     (stretch != 0 && stretch != QFont::Unstretched);
    const QPainterPath clip = ClipInEffect();
    const QRectF inner = InnerInk(drawn.ink);
    // A line a slice's clip keeps wholly out of sight shows in another slice.
    if (m_slices > 0 && inner.isValid() && !clip.intersects(inner))
        return;
    if (inner.isValid() && !clip.contains(inner)) {
        QPainterPath ink;
        ink.addRect(inner);
        drawn.cut = ink.subtracted(clip).boundingRect();
        if (drawn.cut.isEmpty())
            drawn.cut = inner;
        drawn.clipped = true;
    }

    // The widget whose painting this is (QWidget::render redirects each
    // widget's own painter here).
    if (QPaintDevice* original = painter() ? painter()->device() : nullptr;
        original && original->devType() == QInternal::Widget) {
        const QWidget* widget = static_cast<const QWidget*>(original);
        // A list's rows are painted on its viewport: the list is the widget,
        // whose rows scroll in and out of sight at its edges.
        if (const auto* list = qobject_cast<const QAbstractScrollArea*>(widget->parentWidget());
            list && list->viewport() == widget) {
            widget = list;
            drawn.scrolls = true;
        }
        // An edit box scrolls a text longer than itself the same way.
        if (qobject_cast<const QLineEdit*>(widget))
            drawn.scrolls = true;
        drawn.widget = ClassName(*widget);
        const QVariant id = widget->property(kControlId);
        drawn.controlId = id.isValid() ? id.toInt() : -1;
    }
    drawn.elements = m_elements;
    m_device.m_texts.push_back(std::move(drawn));
}

void CTextRecordingEngine::NoteLinesLeftOut(const QLabel& label, QPoint position, std::size_t paintedFrom) {
    if (!ShowsPlainText(label))
        return;
    const Qt::Alignment align = QStyle::visualAlignment(label.layoutDirection(), label.alignment());
    const QRect box = TextBoxOf(label, align);
    int flags = static_cast<int>(align) | Qt::TextDontClip;
    if (label.wordWrap())
        flags |= Qt::TextWordWrap;
    if (label.buddy())
        flags |= Qt::TextShowMnemonic;
    // The label's text laid out as the label lays it out, every line drawn.
    CTextRecordingDevice whole(label.size().expandedTo(QSize(1, 1)));
    {
        QPainter painter(&whole);
        painter.setFont(label.font());
        painter.drawText(box, flags, label.text());
    }
    const QVariant id = label.property(kControlId);
    for (CDrawnText line : whole.Texts()) {
        if (QRectF(box).intersects(InnerInk(line.ink)))
            continue;
        line.ink.translate(position);
        line.line.translate(position);
        const auto painted = m_device.m_texts.begin() + static_cast<std::ptrdiff_t>(paintedFrom);
        const bool drawn = std::any_of(painted, m_device.m_texts.end(), [&](const CDrawnText& t) {
            return t.text == line.text && (t.ink.topLeft() - line.ink.topLeft()).manhattanLength() < 2 * kInkTolerance;
        });
        if (drawn)
            continue;
        line.clipped = true;
        line.cut = InnerInk(line.ink);
        line.widget = ClassName(label);
        line.controlId = id.isValid() ? id.toInt() : -1;
        line.scrolls = false;
        line.elements.clear();
        m_device.m_texts.push_back(std::move(line));
    }
}
