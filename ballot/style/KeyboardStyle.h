#pragma once
// The on-screen key grid: its frame, the key texts at rest and pressed, the
// bars between keys and the default rows and columns. Built by the dialogs
// that show a keyboard; no style sheet holds one.

#include <cstdint>

#include "platform/Object.h"

class CColorStyle;
class CColorStyleArray;
class CGridStyle;
class CGridStyleArray;
class CTextStyle;
class CTextStyleArray;

class CKeyboardStyle : public CObject {
    DECLARE_SERIAL(CKeyboardStyle)
public:
    static constexpr const char* kStyleName = "keyboard";

    CKeyboardStyle() = default;
    CKeyboardStyle(CGridStyle* frameGrid, CTextStyle* keyText, CTextStyle* pressedKeyText, CColorStyle* gapColor,
                   std::uint16_t keyGap, std::uint16_t rows, std::uint16_t columns)
        : m_frameGrid(frameGrid), m_keyText(keyText), m_pressedKeyText(pressedKeyText), m_gapColor(gapColor),
          m_keyGap(keyGap), m_rows(rows), m_columns(columns) {}

    // Stored data: frame grid, key text, pressed key text, gap colour (i16
    // indexes), key gap, rows, columns (u16).
    void SerializeRefs(CArchive& ar, const CColorStyleArray& colors, const CGridStyleArray& grids,
                       const CTextStyleArray& texts, std::uint16_t major, std::uint16_t minor);

    CGridStyle* m_frameGrid = nullptr;
    CTextStyle* m_keyText = nullptr;
    CTextStyle* m_pressedKeyText = nullptr;
    CColorStyle* m_gapColor = nullptr;
    std::uint16_t m_keyGap = 1;
    std::uint16_t m_rows = 4;
    std::uint16_t m_columns = 10;
};
