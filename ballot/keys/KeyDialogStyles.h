#pragma once
// The private palette and styles of the terminal's dialogs that show a key
// grid (the write-in dialog and the administrator's PIN dialog): grey
// bevelled keys with black captions, pressed keys sunk with white captions,
// a raised frame, red bars between keys. They build them themselves because
// no style sheet holds a keyboard style.
//
// The palette has 93 colours: white, black, grey, silver, white; four steps
// (0x40, 0x80, 0xC0, 0xFF) of red, blue, green, blue+green, green+red and
// blue+red; then eight ramps of eight (v = 16, 48, ..., 240): grey, red,
// green, blue, red+green, green+blue, red+blue, and red v with green
// 255 - (v - 16). The styles use white (0), black (1), grey (2), silver (3),
// the second white (4) and red (8).

#include <cstdint>
#include <memory>
#include <vector>

#include "ballot/style/ColorStyle.h"
#include "ballot/style/KeyboardStyle.h"
#include "ballot/style/StyleArrays.h"

class CKeyDialogStyles {
public:
    // Builds the palette and styles, the keyboard style with these rows and
    // columns, and realises the fonts for the screens' 96-dpi device.
    CKeyDialogStyles(std::uint16_t rows, std::uint16_t columns);
    CKeyDialogStyles(const CKeyDialogStyles&) = delete;
    CKeyDialogStyles& operator=(const CKeyDialogStyles&) = delete;

    CKeyboardStyle* Keyboard() const { return m_keyboard.get(); }

    // The 93 colours in palette order.
    static std::vector<COLORREF> Palette();

    // Palette indexes the styles use.
    enum Colour : std::uint16_t { kWhite = 0, kBlack = 1, kGrey = 2, kSilver = 3, kHighlight = 4, kRed = 8 };

    CColorStyleArray colors;
    CBevelStyleArray bevels;  // 0 frame, 1 key, 2 pressed key
    CGridStyleArray grids;    // on the bevels of the same index
    CFontStyleArray fonts;    // 0 black, 1 white
    CTextStyleArray texts;    // 0 key, 1 pressed key

private:
    std::unique_ptr<CKeyboardStyle> m_keyboard;
};
