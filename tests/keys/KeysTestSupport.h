#pragma once
// What the keyboard tests share: a window that records what the elements ask
// of it, a white 96-dpi canvas, and a small set of key styles whose colours
// make each part of a drawn grid easy to tell apart.

#include <QImage>
#include <QRect>
#include <utility>
#include <vector>

#include "ballot/BallotWindow.h"
#include "ballot/style/ColorStyle.h"
#include "ballot/style/FontStyle.h"
#include "ballot/style/GridStyle.h"
#include "ballot/style/KeyboardStyle.h"
#include "ballot/style/TextStyle.h"

struct RecordingWindow : CBallotWindow {
    void InvalidateRect(const QRect& rect, bool erase) override { invalidated.emplace_back(rect, erase); }
    void SetCapture() override { ++captures; }
    void ReleaseCapture() override { ++releases; }
    QRect GetClientRect() const override { return client; }

    QRect client{0, 0, 800, 600};
    std::vector<std::pair<QRect, bool>> invalidated;
    int captures = 0;
    int releases = 0;
};

QImage MakeCanvas(int width, int height);

// A frame of plain 5-pixel paddings (no bands), white keys with black text,
// pressed keys black with white text, red bars between keys.
struct PlainKeyStyles {
    explicit PlainKeyStyles(int gap, int rows = 5, int columns = 7);
    // Realises the two fonts for device (the labels otherwise use the
    // painter's font).
    void RealiseFonts(const QPaintDevice& device);

    CColorStyle white{ColorRef(255, 255, 255)};
    CColorStyle black{ColorRef(0, 0, 0)};
    CColorStyle red{ColorRef(255, 0, 0)};
    CColorStyle grey{ColorRef(128, 128, 128)};
    CGridStyle frame;
    CGridStyle keyGrid;
    CGridStyle pressedGrid;
    CFontStyle keyFont;
    CFontStyle pressedFont;
    CTextStyle keyText;
    CTextStyle pressedText;
    CKeyboardStyle keyboard;
};
