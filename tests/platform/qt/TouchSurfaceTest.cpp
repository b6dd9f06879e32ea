// The one rule of every touch surface: each touch gives one OnLButtonDown and
// each release one OnLButtonUp, however quickly the touches follow each
// other, and a touch taken by a surface reaches no parent.

#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>

#include "TouchInput.h"
#include "platform/qt/TouchSurface.h"

namespace {

class Parent : public QWidget {
public:
    std::string log;

protected:
    void mousePressEvent(QMouseEvent*) override { log += "P"; }
    void mouseDoubleClickEvent(QMouseEvent*) override { log += "D"; }
    void mouseReleaseEvent(QMouseEvent*) override { log += "R"; }
};

class Surface : public CTouchSurface<QWidget> {
public:
    using CTouchSurface::CTouchSurface;
    std::string log;

    void OnLButtonDown(QPoint point) override { log += "v" + std::to_string(point.x()); }
    void OnLButtonUp(QPoint point) override { log += "^" + std::to_string(point.x()); }
};

}  // namespace

TEST(TouchSurface, EachTouchActsOnceHoweverQuicklyItFollows) {
    Parent parent;
    parent.resize(300, 200);
    Surface surface(&parent);
    surface.setGeometry(50, 50, 200, 100);
    parent.show();

    testsupport::TouchTwiceQuickly(surface, QPoint(20, 30));
    testsupport::Touch(surface, QPoint(20, 30), testsupport::TouchPace::Quick);
    testsupport::Touch(surface, QPoint(40, 30));
    testsupport::PressAt(surface, QPoint(60, 30));
    testsupport::ReleaseAt(surface, QPoint(250, 30));  // released off the surface
    EXPECT_EQ(surface.log, "v20^20v20^20v20^20v40^40v60^250");
    EXPECT_EQ(parent.log, "") << "a touch taken by the surface reached its parent";
}
