#include "OwnXServer.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QThread>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

#include "ChildProcess.h"
#include "TestSupport.h"
#include "XvfbSession.h"

namespace xvfbtest {

namespace {

// The longest a test's run on the server may take.
constexpr int kRunLimitMs = 120000;

}  // namespace

bool OnOwnXServer() {
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return true;
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name = std::string(test->test_suite_name()) + "." + test->name();
    testsupport::TempDir folder;
    XvfbSession server(folder.path());

    ChildProcess::Options run;
    run.arguments = {std::filesystem::read_symlink("/proc/self/exe").string(), "--gtest_filter=" + name};
    // The server comes without a session bus. Qt is told so rather than
    // looking for one, which leaves the bus library's allocations behind for
    // the leak checker.
    run.environment = {{"DISPLAY", server.DisplayName()},
                       {"QT_QPA_PLATFORM", "xcb"},
                       {"DBUS_SESSION_BUS_ADDRESS", "disabled:"}};
    run.output = folder / "run.out";
    ChildProcess program(run);
    QElapsedTimer clock;
    clock.start();
    while (program.Running() && clock.elapsed() < kRunLimitMs)
        QThread::msleep(10);
    const bool ended = !program.Running();
    const int status = program.Stop();
    const std::string output = testsupport::ReadFileBytes(folder / "run.out");
    EXPECT_TRUE(ended) << name << " did not end on the X server within " << kRunLimitMs / 1000 << " s\n" << output;
    EXPECT_EQ(status, 0) << output;
    if (status == 0) {
        EXPECT_NE(output.find("[       OK ] " + name), std::string::npos) << "the test did not run on the X server\n"
                                                                          << output;
    }
    return false;
}

}  // namespace xvfbtest
