#pragma once
// A typewriter-like keyboard in a child window that types into whatever
// field has the keyboard focus, for the ordinary dialogs in which an official
// types free text on the touch screen. It draws grey three-dimensional keys
// itself and uses no styles.
//
// A layout is a string of key characters per set (lower and upper), one per
// position, filled row by row from the top left; a line feed marks an empty
// position that draws and types nothing. The control characters are
// backspace 8, tab 9, caps 12, carriage return 13 and space 32.
//   layout 0  14 x 4, a typewriter's keys
//   layout 1  10 x 4, digits, letters, space, backspace, caps
//   layout 2  10 x 3, letters, space, backspace, caps
//   layout 3   3 x 4, a numeric pad with backspace
// Key i spans (i mod columns) x kw / 10 to (i mod columns + 1) x kw / 10
// across and likewise down, kw and kh being the client width and height x 10
// divided by the columns and rows, so keys share their edges and rounding
// spreads over the row. A point types only inside a key: the strip that
// rounding leaves right of a row or below the last row types nothing.
//
// The window never takes the focus, and a key types on the press, through
// TypedText.h. Caps switches between the sets and types nothing; dragging
// moves the pressed look without typing.

#include <QFrame>
#include <QRect>
#include <string>

#include "platform/qt/TouchSurface.h"

class CKeyboardWnd : public CTouchSurface<QFrame> {
public:
    static constexpr int kControlId = 3333;
    static constexpr char kCaps = 12;
    static constexpr char kEmpty = '\n';

    CKeyboardWnd();

    // Makes this a visible, bordered child of parent over rect (parent
    // coordinates, border included). rows and columns are the layout's,
    // whatever is passed. false for a layout other than 0 to 3 or no parent.
    bool Create(const QRect& rect, QWidget* parent, int layout, int rows = 0, int columns = 0);

    int Layout() const { return m_layout; }
    bool Caps() const { return m_caps; }
    int Rows() const { return m_rows; }
    int Columns() const { return m_columns; }
    int KeyCount() const { return static_cast<int>(m_lower.size()); }
    // The key shown pressed, -1 when none.
    int Pressed() const { return m_pressed; }
    // The current set's character at position i.
    char KeyChar(int i) const { return (*m_current)[static_cast<std::size_t>(i)]; }
    // What key i shows: "Back", "Enter", "Tab", "Caps", "Space", the
    // character itself, or "" for an empty position.
    std::string Label(int i) const;
    // Key i's rectangle in client coordinates (inside the border).
    QRect KeyRect(int i) const;
    // The key whose rectangle holds the client point, else -1.
    int HitTest(QPoint clientPoint) const;

    // A touch presses the key under it and types it (caps switches the
    // sets); the release shows the key up again. Points in the window's
    // coordinates, border included.
    void OnLButtonDown(QPoint point) override;
    void OnLButtonUp(QPoint point) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void ComputeKeySize();
    QPoint ToClient(QPoint widgetPoint) const;
    void Redraw(int i);
    void DrawKey(QPainter& painter, int i, bool pressed) const;
    void ToggleCaps();

    int m_layout = -1;
    std::string m_lower;
    std::string m_upper;
    const std::string* m_current = &m_lower;
    bool m_caps = false;
    int m_rows = 0;
    int m_columns = 0;
    int m_keyWidth10 = 0;   // tenths of a pixel
    int m_keyHeight10 = 0;  // tenths of a pixel
    int m_pressed = -1;
};
