#pragma once
// Where the kiosk tests touch the terminal running on their X server, found
// on the same screens built in the test program at the kiosk's size (every
// screen and dialog fills the screen from its top left), on an election
// opened from the same sample; and the notices as they are drawn.

#include <QImage>
#include <QPoint>
#include <QRect>

#include "../VotingFixture.h"

namespace xvfbtest {

struct Places {
    QPoint pinKey[4];  // 1, 2, 3, 4
    QPoint pinOk;
    QPoint setForElection, endCounting, exitAdmin;
    QPoint start;
    int mayorPage = 0, trusteePage = 0, lastPage = 0;
    QRect mayor[2];
    QPoint writeIn;
    QPoint next;
    QPoint letterL, letterE, writeInDone;
    QPoint record;
    QImage notice[3];  // kNoticeTexts, in their order
};

extern const char* const kNoticeTexts[3];  // "Creating election database", "Loading election", "Please remove administrator card"

class KioskTest : public terminaltest::VotingTest {
protected:
    // Opens the polls on the test's own terminal to find the places.
    Places FindPlaces();
};

}  // namespace xvfbtest
