/*
 * Draws a keyboard from a string of characters and types the touched one into the focused field.
 * Create picks the layout and its two character sets, and m_current points at the set in use.
 * Press, drag, release and painting share m_pressed, the index of the key shown down. Key
 * rectangles are in client coordinates, inside the border, while events and updates use the
 * widget's, so points go through ToClient and rectangles are shifted back.
 */
#include "ballot/keys/KeyboardWnd.h"

#include <QFont>
#include <QMouseEvent>
#include <QPainter>

#include "ballot/keys/TypedText.h"
#include "platform/MulDiv.h"
#include "platform/qt/AnsiText.h"

namespace {

constexpr char kBackspace = 8;
constexpr char kTab = 9;
constexpr char kCarriageReturn = 13;

// Both sets of a layout must have the same length, because KeyCount measures the lower one while
// KeyChar reads the current one. They may be shorter than columns x rows: layout 1 has 39
// characters for 40 positions, and the last position is no key.
struct LayoutSets {
    int columns;
    int rows;
    std::string lower;
    std::string upper;
};

// Control characters spelled out so each row reads as it looks.
const std::string BS(1, kBackspace), TAB(1, kTab), CAPS(1, CKeyboardWnd::kCaps), CR(1, kCarriageReturn),
    NONE(1, CKeyboardWnd::kEmpty);

const LayoutSets& SetsOf(int layout) {
    static const LayoutSets layouts[] = {
        {14, 4,
         "`1234567890-=" + BS +          //
             TAB + "qwertyuiop[]\\" +    //
             CAPS + "asdfghjkl;'" + CR + NONE +  //
             NONE + "zxcvbnm,./ " + NONE + NONE,
         "~!@#$%^&*()_+" + BS +          //
             TAB + "QWERTYUIOP{}|" +     //
             CAPS + "ASDFGHJKL:\"" + CR + NONE +  //
             NONE + "ZXCVBNM<>? " + NONE + NONE},
        {10, 4, "1234567890abcdefghijklmnopqrstuvwxyz " + BS + CAPS,
         "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ " + BS + CAPS},
        {10, 3, "abcdefghijklmnopqrstuvwxyz " + BS + CAPS, "ABCDEFGHIJKLMNOPQRSTUVWXYZ " + BS + CAPS},
        {3, 4, "123456789" + NONE + "0" + BS, "123456789" + NONE + "0" + BS},
    };
    // The index is not checked here; Create has already refused anything outside 0 to 3.
    return layouts[layout];
}

// Points at the screens' 96 pixels per inch.
QFont KeyFont(int points) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(MulDiv(points, 96, 72));
    return font;
}

}  // namespace

CKeyboardWnd::CKeyboardWnd() {
    // A touch must leave the focus in the field being typed into, since TypeCharIntoFocus looks
    // the target up at the press.
    setFocusPolicy(Qt::NoFocus);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
    setWindowTitle(QStringLiteral("Keyboard"));
    setObjectName(QStringLiteral("Keyboard"));
}

bool CKeyboardWnd::Create(const QRect& rect, QWidget* parent, int layout, int /*rows*/, int /*columns*/) {
    // Tested before anything changes, so a refused call leaves the keyboard as it was.
    if (!parent || layout < 0 || layout > 3) return false;
    m_pressed = -1;
    const LayoutSets& sets = SetsOf(layout);
    m_layout = layout;
    m_lower = sets.lower;
    m_upper = sets.upper;
    m_rows = sets.rows;
    m_columns = sets.columns;
    m_current = &m_lower;
    m_caps = false;
    setParent(parent);
    setGeometry(rect);
    // Called directly because the columns may have changed while the size has not, and then no
    // resize event comes. show is needed as well, because setParent hides the widget.
    ComputeKeySize();
    show();
    return true;
}

void CKeyboardWnd::ComputeKeySize() {
    // A resize can arrive before Create, while both counts are still 0.
    if (m_columns <= 0 || m_rows <= 0) return;
    m_keyWidth10 = contentsRect().width() * 10 / m_columns;
    m_keyHeight10 = contentsRect().height() * 10 / m_rows;
}

void CKeyboardWnd::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    ComputeKeySize();
}

std::string CKeyboardWnd::Label(int i) const {
    switch (const char c = KeyChar(i)) {
        case kEmpty: return {};
        case kBackspace: return "Back";
        case kCarriageReturn: return "Enter";
        case kTab: return "Tab";
        case kCaps: return "Caps";
        case ' ': return "Space";
        default: return std::string(1, c);
    }
}

// A key's right edge and its neighbour's left edge come from the same product, so no gap opens
// between them. At 500 pixels and 14 columns the width is 357 tenths: key 0 covers 0 to 34, key 1
// covers 35 to 70, and the last ends at 498. The - 1 is there because QRect's corner points are
// inclusive.
QRect CKeyboardWnd::KeyRect(int i) const {
    const int column = i % m_columns, row = i / m_columns;
    const int left = column * m_keyWidth10 / 10, right = m_keyWidth10 * (column + 1) / 10;
    const int top = row * m_keyHeight10 / 10, bottom = m_keyHeight10 * (row + 1) / 10;
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

// An empty position is still found and returned; the callers sort it out by its character.
int CKeyboardWnd::HitTest(QPoint clientPoint) const {
    for (int i = 0; i < KeyCount(); ++i)
        if (KeyRect(i).contains(clientPoint)) return i;
    return -1;
}

QPoint CKeyboardWnd::ToClient(QPoint widgetPoint) const { return widgetPoint - contentsRect().topLeft(); }

void CKeyboardWnd::Redraw(int i) {
    // Ignores -1, so callers can pass a missed touch straight on.
    if (i >= 0 && i < KeyCount()) update(KeyRect(i).translated(contentsRect().topLeft()));
}

void CKeyboardWnd::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);  // the border
    QPainter painter(this);
    painter.translate(contentsRect().topLeft());
    for (int i = 0; i < KeyCount(); ++i) DrawKey(painter, i, i == m_pressed);
}

void CKeyboardWnd::DrawKey(QPainter& painter, int i, bool pressed) const {
    const std::string label = Label(i);
    // Nothing is painted for an empty position, so the frame's own background shows there.
    if (label.empty()) return;
    const QRect r = KeyRect(i);
    painter.save();
    painter.fillRect(r, QColor(0xC0, 0xC0, 0xC0));
    // Swapping the light and dark edges makes the key look sunk.
    const QColor topLeft = pressed ? Qt::black : Qt::white, bottomRight = pressed ? Qt::white : Qt::black;
    painter.setPen(topLeft);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
    painter.setFont(KeyFont(label.size() == 1 ? 14 : 8));
    painter.setPen(Qt::black);
    painter.drawText(r, Qt::AlignCenter | Qt::TextSingleLine, AnsiToQString(label));
    painter.restore();
}

// The key stays down until the release even if no field takes the character, as the result of
// typing is not used.
void CKeyboardWnd::OnLButtonDown(QPoint widgetPoint) {
    m_pressed = HitTest(ToClient(widgetPoint));
    Redraw(m_pressed);
    if (m_pressed < 0) return;
    const char c = KeyChar(m_pressed);
    if (c == kCaps) {
        ToggleCaps();
    } else if (c != kEmpty) {
        TypeCharIntoFocus(c);
    }
}

void CKeyboardWnd::ToggleCaps() {
    m_caps = !m_caps;
    m_current = m_caps ? &m_upper : &m_lower;
    // Switching sets can change labels all over the keyboard, so the whole window is repainted and
    // not just the caps key.
    repaint();
}

void CKeyboardWnd::OnLButtonUp(QPoint /*widgetPoint*/) {
    if (m_pressed < 0) return;
    const int released = m_pressed;
    // Cleared before the redraw, or the key would be painted down again.
    m_pressed = -1;
    Redraw(released);
}

void CKeyboardWnd::mouseMoveEvent(QMouseEvent* event) {
    // Once a drag has left the keys, m_pressed is -1 and later moves are ignored, so sliding back
    // onto a key does not press it again.
    if (m_pressed < 0) return;
    const int now = HitTest(ToClient(event->position().toPoint()));
    if (now == m_pressed) return;
    const int old = m_pressed;
    m_pressed = now;
    Redraw(old);
    Redraw(now);
}
