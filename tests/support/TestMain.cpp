// Test main shared by every test program: a QApplication exists for the whole
// run so widget, font and painting tests work on the offscreen platform.

#include <QApplication>
#include <cstdlib>
#include <gtest/gtest.h>

#include "platform/qt/FontSubstitutions.h"

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::testing::InitGoogleTest(&argc, argv);
    InstallFontSubstitutions();
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
