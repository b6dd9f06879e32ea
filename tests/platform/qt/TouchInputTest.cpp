// The tests' touches arrive as an X server delivers them: a touch apart is a
// press and a release; a quick second touch is a double-click in place of its
// press, and a widget that leaves the double-click to Qt's default handler
// gets it as one more press. Tests of "one touch, one action" rely on this.
//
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

class EventLog : public QWidget {
public:
    std::string log;

protected:
    void mousePressEvent(QMouseEvent*) override { log += "P"; }
    void mouseReleaseEvent(QMouseEvent*) override { log += "R"; }
    void mouseDoubleClickEvent(QMouseEvent*) override { log += "D"; }
};

class Surface : public CTouchSurface<QWidget> {
public:
    using CTouchSurface::CTouchSurface;
    std::string log;

    void OnLButtonDown(QPoint point) override { log += "v" + std::to_string(point.x()); }
    void OnLButtonUp(QPoint point) override { log += "^" + std::to_string(point.x()); }
};

}  // namespace

TEST(TouchInput, AQuickSecondTouchArrivesAsAPressAndADoubleClick) {
    EventLog widget;
    widget.resize(200, 100);
    widget.show();

    testsupport::Touch(widget, QPoint(50, 50));
    testsupport::Touch(widget, QPoint(50, 50));
    EXPECT_EQ(widget.log, "PRPR") << "touches apart";

    widget.log.clear();
    testsupport::TouchTwiceQuickly(widget, QPoint(50, 50));
    EXPECT_EQ(widget.log, "PRDR") << "a quick second touch";
}

TEST(TouchSurface, EachTouchActsOnceHoweverQuicklyItFollows) {
    EventLog parent;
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
