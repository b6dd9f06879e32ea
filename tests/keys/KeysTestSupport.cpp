/*
 * Builds the canvas the drawing tests paint on and the key styles they compare against; the styles
 * refer to one another by address, so a PlainKeyStyles must stay in place while a grid uses it.
 */
#include "KeysTestSupport.h"

QImage MakeCanvas(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    // 96 dots per inch is 96 / 0.0254 = 3779.5 per metre, rounded up.
    image.setDotsPerMeterX(3780);
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    return image;
}

// Members are initialised in the order the header declares them, so colours, grids and fonts exist
// before the styles that point to them.
PlainKeyStyles::PlainKeyStyles(int gap, int rows, int columns)
    : frame(&grey, &grey, nullptr, CGridStyle::kPlainBands, 15, 0, 0, 0, 1, 0, {5, 5, 5, 5}, {}),
      keyGrid(&white, &black, nullptr, CGridStyle::kPlainBands, 15, 1, 1, 0, 1, 0, {}, {}),
      pressedGrid(&black, &white, nullptr, CGridStyle::kPlainBands, 15, 1, 1, 0, 1, 0, {}, {}),
      keyFont(&black, "Arial", 14, 0, 100, false, false, false, false, 0),
      pressedFont(&white, "Arial", 14, 0, 100, false, false, false, false, 0),
      keyText(&keyGrid, &keyFont, 5, 0, 1, 0),
      pressedText(&pressedGrid, &pressedFont, 5, 0, 1, 0),
      keyboard(&frame, &keyText, &pressedText, &red, static_cast<std::uint16_t>(gap),
               static_cast<std::uint16_t>(rows), static_cast<std::uint16_t>(columns)) {}

void PlainKeyStyles::RealiseFonts(const QPaintDevice& device) {
    keyFont.Realise(device, QRect(0, 0, 100, 100));
    pressedFont.Realise(device, QRect(0, 0, 100, 100));
}
