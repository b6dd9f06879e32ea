// The tests' touches arrive as an X server delivers them: a touch apart is a
// press and a release; a quick second touch is a double-click in place of its
// press, and a widget that leaves the double-click to Qt's default handler
// gets it as one more press. Tests of "one touch, one action" rely on this.

#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>
#include <string>

#include "TouchInput.h"

namespace {

class EventLog : public QWidget {
public:
    std::string log;

protected:
    void mousePressEvent(QMouseEvent*) override { log += "P"; }
    void mouseReleaseEvent(QMouseEvent*) override { log += "R"; }
    void mouseDoubleClickEvent(QMouseEvent*) override { log += "D"; }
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
