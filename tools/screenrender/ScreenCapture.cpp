#include "ScreenCapture.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

#include "platform/qt/TextRecordingDevice.h"

namespace {

constexpr int kWidth = 1024, kHeight = 768;

// The windows on the screen, the one drawn first first: windows below
// dialogs, larger below smaller, modal dialogs on top with the active one
// last.
std::vector<QWidget*> WindowsBottomUp() {
    std::vector<QWidget*> windows;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->isVisible() && widget->isWindow() && !(widget->windowType() == Qt::ToolTip))
            windows.push_back(widget);
    }
    QWidget* active = QApplication::activeModalWidget();
    auto rank = [active](QWidget* w) {
        const bool modal = w->isModal() || w->windowModality() != Qt::NonModal;
        return std::make_tuple(w == active ? 2 : modal ? 1 : 0, -w->width() * w->height(),
                               QString::fromLatin1(w->metaObject()->className()));
    };
    std::stable_sort(windows.begin(), windows.end(), [&](QWidget* a, QWidget* b) { return rank(a) < rank(b); });
    return windows;
}

// The offscreen platform draws no window frames: a window that a window
// manager would frame gets a thin outline in its place, so it reads as the
// window it is. (The programs' own popups draw their own frames.)
void OutlineDecoratedWindow(CTextRecordingDevice& device, const QWidget& window) {
    const QRect area = window.geometry();
    if (window.windowFlags().testFlag(Qt::FramelessWindowHint) || area.size() == QSize(kWidth, kHeight))
        return;
    QPainter painter(&device);
    painter.setPen(QColor(96, 96, 96));
    painter.drawRect(area.adjusted(-1, -1, 0, 0));
}

QJsonArray Box(const QRectF& r) {
    return QJsonArray{std::round(r.left()), std::round(r.top()), std::round(r.right()), std::round(r.bottom())};
}

bool SameSource(const CDrawnText& a, const CDrawnText& b) {
    if (a.widget != b.widget || a.controlId != b.controlId || a.elements.size() != b.elements.size())
        return false;
    for (std::size_t i = 0; i < a.elements.size(); ++i) {
        if (a.elements[i].kind != b.elements[i].kind || a.elements[i].box != b.elements[i].box)
            return false;
    }
    return true;
}

// A window drawn over texts hides them where it covers them, and a text it
// covers wholly is gone. One it covers in part is cut off, unless it is the
// program's main window's: a dialog stands over the main window, but neither
// may cut into another dialog or box the worker or voter is to read. The main
// window's texts are looked at where no window covers them: one is cut off
// where its own clip hid ink that no window over it covers.
struct ShownText {
    CDrawnText text;
    bool inMainWindow;
    QPainterPath over;  // the windows drawn over it
};

QPainterPath RectPath(const QRectF& rect) {
    QPainterPath path;
    path.addRect(rect);
    return path;
}

void Cover(std::vector<ShownText>& texts, const QRectF& window) {
    for (ShownText& shown : texts) {
        if (!shown.inMainWindow && window.intersects(shown.text.ink))
            shown.text.clipped = true;
        shown.over = shown.over.united(RectPath(window));
    }
    std::erase_if(texts, [&](const ShownText& shown) { return window.contains(shown.text.ink); });
}

// The text as the screen shows it, with the box of its ink no window covers.
struct SeenText {
    CDrawnText text;
    QRectF uncovered;
};

SeenText Seen(const ShownText& shown) {
    SeenText seen{shown.text, shown.text.ink};
    if (shown.over.intersects(shown.text.ink))
        seen.uncovered = RectPath(shown.text.ink).subtracted(shown.over).boundingRect();
    if (shown.inMainWindow && shown.text.clipped)
        seen.text.clipped = !RectPath(shown.text.cut).subtracted(shown.over).isEmpty();
    return seen;
}

// Runs of one source on one baseline, the next beginning where the last
// ended, read as one line of text.
bool ContinuesLine(const CDrawnText& line, const CDrawnText& run) {
    return SameSource(line, run) && std::abs(line.line.bottom() - run.line.bottom()) < 1.0 &&
           std::abs(run.line.left() - line.line.right()) < 2.0;
}

std::vector<SeenText> Lines(const std::vector<SeenText>& runs) {
    std::vector<SeenText> lines;
    for (const SeenText& run : runs) {
        if (!lines.empty() && ContinuesLine(lines.back().text, run.text)) {
            CDrawnText& line = lines.back().text;
            line.text += run.text.text;
            line.ink = line.ink.united(run.text.ink);
            line.line = line.line.united(run.text.line);
            line.points = std::min(line.points, run.text.points);
            line.squeezed = line.squeezed || run.text.squeezed;
            line.clipped = line.clipped || run.text.clipped;
            lines.back().uncovered = lines.back().uncovered.united(run.uncovered);
        } else {
            lines.push_back(run);
        }
    }
    return lines;
}

QJsonObject TextJson(const SeenText& seen) {
    const CDrawnText& text = seen.text;
    QJsonObject o;
    o["text"] = text.text.trimmed();
    o["ink"] = Box(text.ink);
    if (seen.uncovered != text.ink)
        o["uncovered"] = Box(seen.uncovered);
    o["line"] = Box(text.line);
    o["points"] = std::round(text.points * 100) / 100;
    o["squeezed"] = text.squeezed;
    o["clipped"] = text.clipped;
    if (!text.widget.isEmpty())
        o["widget"] = text.widget;
    if (text.controlId >= 0)
        o["control"] = text.controlId;
    if (text.scrolls)
        o["scrolls"] = true;
    if (!text.elements.empty()) {
        o["element"] = text.elements.back().kind;
        o["elementBox"] = Box(text.elements.back().box);
        QJsonArray within;
        for (std::size_t i = 0; i + 1 < text.elements.size(); ++i)
            within.append(text.elements[i].kind);
        o["within"] = within;
    }
    return o;
}

}  // namespace

CScreenCapture::CScreenCapture(std::filesystem::path folder, std::string sample)
    : m_folder(std::move(folder)), m_sample(std::move(sample)) {
    std::filesystem::create_directories(m_folder);
}

void CScreenCapture::Take(const ScreenName& name) {
    QApplication::processEvents();
    CTextRecordingDevice device(QSize(kWidth, kHeight));
    std::vector<ShownText> shown;
    bool mainWindow = true;  // the first drawn
    for (QWidget* window : WindowsBottomUp()) {
        const std::size_t before = device.Texts().size();
        device.Render(*window, window->geometry().topLeft());
        OutlineDecoratedWindow(device, *window);
        Cover(shown, QRectF(window->geometry()));
        for (std::size_t i = before; i < device.Texts().size(); ++i)
            shown.push_back({device.Texts()[i], mainWindow, {}});
        mainWindow = false;
    }
    std::vector<SeenText> visible;
    for (const ShownText& text : shown)
        visible.push_back(Seen(text));

    std::string stem = name.program + "-" + name.screen;
    if (!name.language.empty())
        stem += "-" + name.language;
    const std::filesystem::path png = m_folder / (stem + ".png");
    const std::filesystem::path json = m_folder / (stem + ".json");
    if (!device.Image().save(QString::fromStdString(png.string()), "PNG"))
        throw std::runtime_error("cannot write " + png.string());

    QJsonArray texts;
    for (const SeenText& line : Lines(visible))
        texts.append(TextJson(line));
    QJsonObject root;
    root["sample"] = QString::fromStdString(m_sample);
    root["program"] = QString::fromStdString(name.program);
    root["screen"] = QString::fromStdString(name.screen);
    root["language"] = QString::fromStdString(name.language);
    root["voterScreen"] = name.voter;
    root["width"] = kWidth;
    root["height"] = kHeight;
    root["texts"] = texts;
    std::ofstream(json) << QJsonDocument(root).toJson().toStdString();
    m_written.push_back(png.string());
    m_written.push_back(json.string());
}
