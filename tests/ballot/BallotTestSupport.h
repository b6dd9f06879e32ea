#pragma once
// What the ballot tests share: a window that records what the ballot asks
// of it, and a plain layout that stacks every issue down the first column
// of the page the test gives it, with a navigation bar at the bottom.

#include <QImage>
#include <QRect>
#include <map>
#include <utility>
#include <vector>

#include "ballot/BallotLayout.h"
#include "ballot/BallotWindow.h"

class CBallot;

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

// Each issue goes on the page pages[{group, issue}] (0 when not named);
// hidden copies take the page of the issue before them and are not placed.
class StackedLayout : public CBallotLayout {
public:
    void Layout(CBallot& ballot, QPainter& painter, const RECT& client) override;
    std::map<std::pair<int, int>, int> pages;
};

// A white 96-dpi image of size for drawing into.
QImage MakeCanvas(int width, int height);
