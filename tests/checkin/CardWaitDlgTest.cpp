// The card-wait box: a message shown during a card run stands alone on the
// screen, without the box's last step behind it.

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QTimer>

#include "checkin/cardwait/CardWaitDlg.h"

TEST(CardWaitDlg, StepsAsideWhileAMessageIsShown) {
    CCardWaitDlg box;
    box.SetStatus("Processing the Passlet");
    ASSERT_TRUE(box.isVisible());

    bool visibleWithTheMessage = true;
    QMessageBox message(QMessageBox::Critical, "Vurododazu Rollwright", "Programming card failed.", QMessageBox::Ok);
    QTimer::singleShot(0, &message, [&] {
        visibleWithTheMessage = box.isVisible();
        message.accept();
    });
    message.exec();

    EXPECT_FALSE(visibleWithTheMessage);
    // The run goes on with the box and its next step.
    EXPECT_TRUE(box.isVisible());
    box.SetStatus("Remove card from reader");
    EXPECT_TRUE(box.isVisible());
}
