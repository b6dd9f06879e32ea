/*
 * Builds the styles of an on-screen keyboard in layers: colours, then bevels, grids, fonts and
 * text styles, and last the keyboard style. Each layer fetches entries of earlier ones by index,
 * so both the order of the layers and the order of entries within a list matter.
 */
#include "ballot/keys/KeyDialogStyles.h"

#include <QRect>

#include "ballot/style/StyleFont.h"

// The list holds 93 colours: 5 fixed, 24 in four strengths, 56 in eight shades and 8 in a closing
// ramp. The constructor looks colours up by position, so inserting or reordering entries changes
// what its constants fetch.
std::vector<COLORREF> CKeyDialogStyles::Palette() {
    std::vector<COLORREF> palette = {ColorRef(255, 255, 255), ColorRef(0, 0, 0), ColorRef(128, 128, 128),
                                     ColorRef(192, 192, 192), ColorRef(255, 255, 255)};
    // Channel masks in COLORREF order (red in the low byte).
    const COLORREF red = 0x0000FF, green = 0x00FF00, blue = 0xFF0000;
    // Puts v into each channel the mask selects: blue with green at 0x80 gives 0x808000.
    auto scaled = [](COLORREF mask, unsigned v) {
        return (mask & 0x0000FF ? v : 0) | (mask & 0x00FF00 ? v << 8 : 0) | (mask & 0xFF0000 ? v << 16 : 0);
    };
    for (COLORREF mask : {red, blue, green, blue | green, green | red, blue | red})
        for (unsigned v : {0x40u, 0x80u, 0xC0u, 0xFFu}) palette.push_back(scaled(mask, v));
    for (COLORREF mask : {red | green | blue, red, green, blue, red | green, green | blue, red | blue})
        for (unsigned v = 16; v <= 240; v += 32) palette.push_back(scaled(mask, v));
    // Red climbs from 16 to 240 while green falls from 255 to 31.
    for (unsigned v = 16; v <= 240; v += 32) palette.push_back(ColorRef(v, 255 - (v - 16), 0));
    return palette;
}

CKeyDialogStyles::CKeyDialogStyles(std::uint16_t rows, std::uint16_t columns) {
    for (COLORREF colour : Palette()) colors.AddStyle(colour);
    CColorStyle* const black = colors.GetAt(kBlack);
    CColorStyle* const grey = colors.GetAt(kGrey);
    CColorStyle* const silver = colors.GetAt(kSilver);
    CColorStyle* const highlight = colors.GetAt(kHighlight);

    // Frame, key and pressed key: raised 8-pixel frame, raised and sunk 3-pixel keys.
    bevels.AddStyle(black, grey, silver, highlight, silver, 0x4E, 15, 8, 8, 0, 1);
    bevels.AddStyle(black, grey, silver, highlight, silver, 6, 15, 3, 3, 0, 0);
    bevels.AddStyle(black, grey, silver, highlight, silver, 5, 15, 3, 3, 0, 0);
    // Grid i takes bevel i, so grid 0 is the frame, 1 the raised key and 2 the sunk key.
    for (std::uint16_t i = 0; i < 3; ++i)
        grids.AddStyle(silver, silver, bevels.GetAt(i), CGridStyle::kBevelled, 15, 0xFFFF, 0xFFFF, 0, 1, 0, {}, {});

    fonts.AddStyle(black, "Arial", 14, 0, 100, false, false, false, false, 0);
    fonts.AddStyle(colors.GetAt(kWhite), "Arial", 14, 0, 100, false, false, false, false, 0);
    fonts.CreateFonts(StyleMeasuringDevice(), QRect(0, 0, 100, 100));

    // A key at rest pairs the raised grid with the black font; a pressed one pairs the sunk grid
    // with the white font.
    texts.AddStyle(grids.GetAt(1), fonts.GetAt(0), 5, 0, 1, 0);
    texts.AddStyle(grids.GetAt(2), fonts.GetAt(1), 5, 0, 1, 0);

    m_keyboard = std::make_unique<CKeyboardStyle>(grids.GetAt(0), texts.GetAt(0), texts.GetAt(1),
                                                  colors.GetAt(kRed), 0, rows, columns);
}
