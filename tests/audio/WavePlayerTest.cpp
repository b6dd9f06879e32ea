#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "RecordingWaveDevice.h"
#include "WaveTestSupport.h"
#include "platform/WaveFile.h"
#include "platform/qt/WavePlayer.h"

using namespace wavetest;

namespace {

// Handles the GUI thread's queued calls until done() or five seconds pass.
bool ProcessEventsUntil(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// Handles whatever is queued now (a stray end notification would run here).
void DrainEvents() {
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
}

struct PlayerFixture {
    std::shared_ptr<CRecordingWaveDevice> device = std::make_shared<CRecordingWaveDevice>();
    CWavePlayer player{device};
    int ends = 0;
    std::vector<std::string> failures;

    PlayerFixture() {
        WaveOutSetVolume(0xFFFFFFFF);
        player.SetEndHandler([this] { ++ends; });
        player.SetFailureHandler([this](const std::string& detail) { failures.push_back(detail); });
    }
    ~PlayerFixture() { WaveOutSetVolume(0xFFFFFFFF); }
};

const std::vector<std::uint8_t> kClipA = Bytes(Wave({}, "AAAA"));
const std::vector<std::uint8_t> kClipB = Bytes(Wave({}, "BBBBBB"));

TEST(WavePlayer, ReportsAClipThatPlayedToItsEndOnceOnItsOwnThread) {
    PlayerFixture f;
    f.player.Play(kClipA, false);
    EXPECT_TRUE(f.player.IsPlaying());
    DrainEvents();
    EXPECT_EQ(f.ends, 0);  // nothing before the clip's end
    ASSERT_TRUE(f.device->EndClip());
    ASSERT_TRUE(ProcessEventsUntil([&] { return f.ends == 1; }));
    EXPECT_FALSE(f.player.IsPlaying());
    DrainEvents();
    EXPECT_EQ(f.ends, 1);
    const auto log = f.device->Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(std::string(log[0].clip.samples.begin(), log[0].clip.samples.end()), "AAAA");
}

TEST(WavePlayer, AStoppedOrReplacedClipReportsNothing) {
    PlayerFixture f;
    // Stopped while playing.
    f.player.Play(kClipA, false);
    ASSERT_TRUE(ProcessEventsUntil([&] { return f.device->IsPlaying(); }));
    f.player.Stop();
    DrainEvents();
    EXPECT_EQ(f.ends, 0);
    EXPECT_TRUE(f.device->Log().back().stopped);

    // Its end already on the way to the GUI thread when it is stopped.
    // (No events are handled meanwhile, so the end cannot arrive before the stop.)
    f.player.Play(kClipA, false);
    ASSERT_TRUE(f.device->EndClip());
    for (int i = 0; i < 500 && f.device->IsPlaying(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));  // time to post its end
    f.player.Stop();
    DrainEvents();
    EXPECT_EQ(f.ends, 0);

    // Replaced by the next clip: only the second one's end counts.
    f.player.Play(kClipA, false);
    f.player.Play(kClipB, false);
    ASSERT_TRUE(f.device->EndClip());
    ASSERT_TRUE(ProcessEventsUntil([&] { return f.ends == 1; }));
    DrainEvents();
    EXPECT_EQ(f.ends, 1);
    EXPECT_TRUE(f.failures.empty());
}

TEST(WavePlayer, WaitingPlaysOnTheCallersThreadAndReportsNothing) {
    PlayerFixture f;
    f.player.Play(kClipA, true);
    EXPECT_FALSE(f.player.IsPlaying());
    DrainEvents();
    EXPECT_EQ(f.ends, 0);
    ASSERT_EQ(f.device->Log().size(), 1u);
    EXPECT_TRUE(f.device->Log()[0].waited);
}

TEST(WavePlayer, RefusedClipsAndDevicesAreFailuresOfTheirKind) {
    PlayerFixture f;
    auto causeOf = [&](const std::vector<std::uint8_t>& clip) {
        try {
            f.player.Play(clip, false);
        } catch (const CSoundException& e) {
            return static_cast<int>(e.GetCause());
        }
        return 0;
    };
    EXPECT_EQ(causeOf(Bytes("RIFF")), CSoundException::playFailed);
    EXPECT_EQ(causeOf(Bytes(Wave({3, 1, 8000, 8}, "AAAA"))), CSoundException::playFailed);
    f.device->FailNextOpen();
    EXPECT_EQ(causeOf(kClipA), CSoundException::openFailed);
    EXPECT_TRUE(f.device->Log().empty());
    EXPECT_FALSE(f.player.IsPlaying());
}

TEST(WavePlayer, TheVolumeScalesEveryLaterClipUntilChanged) {
    PlayerFixture f;
    const std::vector<std::uint8_t> loud = Bytes(Wave({}, std::string("\x00\xff", 2)));
    ASSERT_TRUE(WaveOutSetVolume(0x0000'8000));
    f.player.Play(loud, true);
    f.player.Play(loud, true);
    std::uint32_t volume = 0;
    ASSERT_TRUE(WaveOutGetVolume(&volume));
    EXPECT_EQ(volume, 0x0000'8000u);
    for (const auto& entry : f.device->Log())
        EXPECT_EQ(entry.clip.samples, (std::vector<std::uint8_t>{64, 191}));
}

// ALSA's "null" device takes any clip and plays it at once. Where ALSA cannot
// open it at all (no configuration on the machine), there is nothing to try.
TEST(AlsaWaveDevice, PlaysOnTheNullDevice) {
    auto device = MakeAlsaWaveDevice("null");
    try {
        device->Open({1, 8000, 8});
    } catch (const CSoundException& e) {
        GTEST_SKIP() << "ALSA cannot open its null device here: " << e.GetMessage();
    }
    WaveOutSetVolume(0xFFFFFFFF);
    CWavePlayer player(device);
    int ends = 0;
    std::string failure;
    player.SetEndHandler([&] { ++ends; });
    player.SetFailureHandler([&](const std::string& detail) { failure = detail; });
    const std::string tone(1600, '\x90');  // 0.2 s at 8 kHz
    player.Play(Bytes(Wave({}, tone)), true);
    player.Play(Bytes(Wave({1, 2, 16000, 16}, std::string(6400, '\x10'))), false);
    ASSERT_TRUE(ProcessEventsUntil([&] { return ends == 1 || !failure.empty(); })) << "no end reported";
    EXPECT_EQ(failure, "");
    // Stopping a clip on the device mid-way reports nothing.
    player.Play(Bytes(Wave({1, 1, 8000, 16}, std::string(160000, '\x10'))), false);
    player.Stop();
    DrainEvents();
    EXPECT_EQ(ends, 1);
    // A device that does not exist cannot be opened.
    CWavePlayer nowhere(MakeAlsaWaveDevice("marvessa_no_such_device"));
    try {
        nowhere.Play(Bytes(Wave({}, tone)), true);
        ADD_FAILURE() << "played on a device that does not exist";
    } catch (const CSoundException& e) {
        EXPECT_EQ(e.GetCause(), CSoundException::openFailed);
    }
}

}  // namespace
