#pragma once
// A touch keyboard drawn inside a dialog as a display element: a grid of key
// labels laid out from a keyboard style, coloured bars between them, and the
// touched key shown pressed until the touch ends. The grid only reports the
// caption of the key touched; the dialog that owns it decides what it means.
//
// Modes and the keys they make, row by row from the top left:
//   0  letters A to Z for a name (as many as the cells hold), then two wide
//      keys: the upper one over the last two cells of the next-to-last row,
//      the bottom one from the second cell of the last row to the left edge
//      of its last cell. Their captions are the caller's.
//   1  A to Z, then 0 to 9; a key after the 36th ends its row, so further
//      rows hold one key each.
//   2  the numeric pad 1 2 3 / 4 5 6 / 7 8 9 / , 0 -, always 4 rows of 3.
// Keys are equal cells of the content rectangle: height
// (content height - (rows - 1) x gap) / rows, width likewise (integer
// division), so rounding leaves a strip at the right and bottom edges that
// belongs to no key.

#include <QPoint>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ballot/BallotElement.h"
#include "ballot/LabelElement.h"

class CBallotWindow;
class CKeyboardStyle;
class QPainter;

// The grid's keys, owned, in the order they were made.
using CKeyArray = std::vector<std::unique_ptr<CLabelElement>>;

class CKeyGrid : public CBallotElement {
public:
    enum Mode : std::int16_t { kLetters = 0, kLettersAndDigits = 1, kNumericPad = 2 };

    // rows and columns of -1 take the style's (mode 2 takes 4 and 3 whatever
    // is passed). The grid keeps style and reads it while it lives.
    CKeyGrid(const RECT& r, int mode, CKeyboardStyle* style, int rows, int columns,
             const std::string& bottomKeyCaption, const std::string& upperKeyCaption);
    CKeyGrid(const CKeyGrid&) = delete;
    CKeyGrid& operator=(const CKeyGrid&) = delete;

    int Rows() const;
    int Columns() const;

    // The frame, the bars between keys in the gap colour, then every key.
    // 0 when the frame leaves nothing to draw, else 1.
    int Draw(QPainter& painter, const RECT& update);

    // The caption of the first key under point, shown pressed; "" when the
    // point is on no key (a bar, the frame, an empty cell).
    std::string OnLButtonDown(CBallotWindow* window, QPoint point);
    // Shows the pressed key at rest again; nothing when none is pressed.
    void OnLButtonUp(CBallotWindow* window);

    const CKeyArray& Keys() const { return m_keys; }
    CKeyboardStyle* KeyboardStyle() const { return m_style; }
    int Mode() const { return m_mode; }

private:
    // Key height and width in the content rectangle; both 0 for a grid
    // without rows or columns.
    struct Cell {
        int height = 0;
        int width = 0;
        int gap = 0;
    };
    Cell CellSize(const RECT& content) const;
    void BuildKeys();
    void AddKey(int left, int top, int right, int bottom, const std::string& caption);
    void DrawBars(QPainter& painter, const RECT& update, const RECT& content) const;
    void ShowKey(CBallotWindow* window, CLabelElement& key, bool pressed) const;

    CKeyArray m_keys;
    CKeyboardStyle* m_style;
    std::int16_t m_rows;
    std::int16_t m_columns;
    std::int16_t m_mode;
    std::string m_bottomKeyCaption;
    std::string m_upperKeyCaption;
};
