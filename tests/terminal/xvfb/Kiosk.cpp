/*
 * Runs the real terminal program on an X display of its own, with a simulated card reader beside
 * it, and drives it from outside by touches and reader commands. The constructor lays out the
 * folders and starts the display; Prepare must come next, since it makes the election, the reader
 * and the settings that StartCastwell's process works from. What the terminal does is judged from
 * screen grabs and window lists, polled through WaitFor, which gives up early once the terminal
 * has ended. The processes write their output to files under one root folder, and Output gathers
 * those for failure messages.
 */
#include "Kiosk.h"

#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <signal.h>

#include "terminal/splash/SplashPicture.h"

namespace fs = std::filesystem;

namespace xvfbtest {
namespace {

const char* const kFrameName = "Castwell";

// Looks at every seventh pixel in both directions, which is 147 by 110 points on a screen of 1024
// by 768. Something small between those points goes unnoticed. The image must not be empty, as its
// first pixel is the measure.
bool IsOneColour(const QImage& image) {
    const QRgb first = image.pixel(0, 0);
    for (int y = 0; y < image.height(); y += 7) {
        for (int x = 0; x < image.width(); x += 7) {
            if (image.pixel(x, y) != first)
                return false;
        }
    }
    return true;
}

}  // namespace

// The picture folder carries the run and the window manager in its name, so runs under different
// managers keep their pictures apart. It is emptied first, so that no picture of an earlier run
// remains.
Kiosk::Kiosk(const std::string& run, XvfbSession::WindowManager manager)
    : m_shots(testsupport::ArtifactPath("xvfb") / (run + "-" + XvfbSession::NameOf(manager))) {
    fs::remove_all(m_shots);
    fs::create_directories(m_shots);
    for (const char* folder : {"media", "main", "work", "registry", "runtime"})
        fs::create_directories(m_root / folder);
    // XDG_RUNTIME_DIR has to belong to its user alone; replacing the permissions also drops what
    // the umask left to others.
    fs::permissions(m_root / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    m_x = std::make_unique<XvfbSession>(m_root.path(), manager);
}

// The terminal goes before the reader whose port it uses. Display and root folder are members and
// outlast both, as members are destroyed after this body.
Kiosk::~Kiosk() {
    m_castwell.reset();
    m_reader.reset();
}

void Kiosk::Start() {
    Prepare();
    StartCastwell(Splash::LeftOut);
}

void Kiosk::Prepare() {
    const std::string build = MARVESSA_BINARY_DIR;
    Run({build + "/tools/electiongen/electiongen", "--output", (m_root / "media" / "election.dld").string(),
         testsupport::SourcePath("tools/elections/minimal.json").string()});
    testsupport::WriteFileBytes(m_root / "media" / "label.txt", "CEDAR FALLS VILLAGE HALL\n");
    fs::copy_file(fs::path(build) / "castwell" / "hand.bmp", m_root / "work" / "hand.bmp");

    ChildProcess::Options reader;
    reader.arguments = {build + "/tools/readersim/marvessa_readersim", "binary-motor", "--mouth"};
    reader.output = m_root / "reader.out";
    reader.input = true;
    m_reader = std::make_unique<ChildProcess>(reader);
    std::string port;
    // The first line of the simulator's output is its port. Waiting for the line's end keeps a
    // half-written name from being used: "/dev/pts/12" could otherwise be read as "/dev/pts/1".
    WaitFor("the reader simulator's port", 10000, [&] {
        const std::string out = testsupport::ReadFileBytes(m_root / "reader.out");
        const std::size_t end = out.find('\n');
        if (end == std::string::npos)
            return false;
        port = out.substr(0, end);
        return true;
    });

    // The settings come last because they map COM1 to the port just read.
    Run({"/usr/bin/python3", testsupport::SourcePath("tools/demo/write-settings.py").string(),
         (m_root / "registry").string(), "SysDir=" + build + "/system/", "MainDir=" + Folder("main"),
         "DefDir=" + Folder("media"), "CardComPort=COM1", "COM1=" + port, "MediaIsPlainFolder=dword:1",
         "Shutdown=dword:0", "ReaderTimePercent=dword:10", "Vurododazu Castwell\\ProtCounter=dword:0"});
}

void Kiosk::StartCastwell(Splash splash, const std::map<std::string, std::string>& environment) {
    ChildProcess::Options castwell;
    castwell.arguments = {std::string(MARVESSA_BINARY_DIR) + "/terminal/castwell"};
    if (splash == Splash::LeftOut)
        castwell.arguments.push_back("-Embedding");
    castwell.environment = {{"DISPLAY", m_x->DisplayName()},
                            {"QT_QPA_PLATFORM", "xcb"},
                            {"MARVESSA_REGISTRY", (m_root / "registry").string()},
                            {"XDG_RUNTIME_DIR", (m_root / "runtime").string()}};
    // The caller's entries are set after the defaults and replace those of the same name.
    for (const auto& [name, value] : environment)
        castwell.environment[name] = value;
    castwell.folder = m_root / "work";
    castwell.output = m_root / "castwell.out";
    m_castwell = std::make_unique<ChildProcess>(castwell);
}

// Returns -1 if the terminal still runs after the given milliseconds, and leaves it running;
// otherwise returns what Stop reports.
int Kiosk::CastwellEnded(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (m_castwell->Running()) {
        if (clock.elapsed() > ms)
            return -1;
        QThread::msleep(10);
    }
    return m_castwell->Stop();
}

// SIGKILL cannot be caught, so the terminal gets no chance to close anything, as in a power cut.
// The wait lets the process be gone before a test starts another.
void Kiosk::KillCastwell() {
    kill(m_castwell->Pid(), SIGKILL);
    CastwellEnded(10000);
}

void Kiosk::Run(const std::vector<std::string>& arguments) {
    ChildProcess::Options options;
    options.arguments = arguments;
    options.output = m_root / "helper.out";
    ChildProcess helper(options);
    QElapsedTimer clock;
    clock.start();
    // A helper gets 30 seconds. Stop is called in either case, and a result other than 0 is
    // recorded with the helper's output without ending the test.
    while (helper.Running() && clock.elapsed() < 30000)
        QThread::msleep(5);
    EXPECT_EQ(helper.Stop(), 0) << arguments.front() << ": " << testsupport::ReadFileBytes(m_root / "helper.out");
}

void Kiosk::Card(const std::string& command) {
    m_reader->WriteLine(command);
}

bool Kiosk::CardInReader() {
    // The simulator answers "print" with the card's memory, or "no card".
    const fs::path out = m_root / "reader.out";
    // The output file keeps growing, so its length is taken before the command is sent. If it held
    // 120 bytes, only what follows them is the answer, and an older "no card" does not count.
    const std::size_t before = testsupport::ReadFileBytes(out).size();
    Card("print");
    std::string answer;
    WaitFor("the reader simulator's answer", 10000, [&] {
        answer = testsupport::ReadFileBytes(out).substr(before);
        return !answer.empty();
    });
    return answer.find("no card") == std::string::npos;
}

void Kiosk::Touch(QPoint point, Pace pace) {
    // The pause before the press gives the screen time to take a touch; the 60 ms below are how
    // long the finger stays down.
    QThread::msleep(pace == Pace::Quick ? 100 : 300);
    m_x->Press(point);
    QThread::msleep(60);
    m_x->Release(point);
}

bool Kiosk::WaitFor(const std::string& what, int ms, const std::function<bool()>& condition) {
    QElapsedTimer clock;
    clock.start();
    // The condition is asked first, so one that already holds succeeds even if the terminal has
    // ended. Prepare waits before there is a terminal, hence the null check. Failure is recorded
    // and returned as false, and the caller goes on.
    while (!condition()) {
        if (clock.elapsed() > ms || (m_castwell && !m_castwell->Running())) {
            ADD_FAILURE() << "waited in vain for " << what << "\n" << Output();
            return false;
        }
        QThread::msleep(10);
    }
    return true;
}

QImage Kiosk::FirstScreen() {
    // A screen of a single colour counts as not yet drawn.
    WaitFor("the terminal's first screen", 30000, [&] { return !IsOneColour(m_x->Grab()); });
    return Settled();
}

// Two equal grabs 150 ms apart count as a screen at rest: grabs A, B, B return B. A screen that
// keeps changing fails after 20 seconds, and the last grab is returned.
QImage Kiosk::Settled() {
    QImage last = m_x->Grab();
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 20000) {
        QThread::msleep(150);
        QImage now = m_x->Grab();
        if (now == last)
            return now;
        last = now;
    }
    ADD_FAILURE() << "the screen never settled";
    return last;
}

// The earlier picture has to be taken before the action that causes the change, or the wait may
// look for a change that has already happened.
QImage Kiosk::ChangedFrom(const QImage& before, const std::string& what) {
    WaitFor(what, 20000, [&] { return m_x->Grab() != before; });
    return Settled();
}

std::vector<XvfbSession::Window> Kiosk::Others() {
    std::vector<XvfbSession::Window> others;
    for (const auto& window : m_x->MappedWindows()) {
        if (window.name != kFrameName)
            others.push_back(window);
    }
    return others;
}

QImage Kiosk::SplashPicture() {
    // QImage finds images of different formats unequal, so the picture is brought to a fixed one
    // before it is compared.
    return QImage::fromData(kSplashPicture, static_cast<int>(kSplashPictureSize), "BMP")
        .convertToFormat(QImage::Format_RGB32);
}

// The splash is recognised by its size alone, among windows not named like the main frame. An
// empty rectangle means that it is not up.
QRect Kiosk::SplashPlace() {
    const QSize size = SplashPicture().size();
    for (const auto& window : Others()) {
        if (window.geometry.size() == size)
            return window.geometry;
    }
    return {};
}

// Notices and shots go together by index, and an empty shot name saves no picture. The list must
// not be empty, and its first image sets the window size looked for. Each poll works out mappedNow
// afresh, while everMapped and seen stay true once set, so done can ask for a notice that has come
// and gone.
Kiosk::Notices Kiosk::WatchNotices(const std::vector<QImage>& notices, const std::vector<std::string>& shots,
                                   const std::string& what, const std::function<bool(const Notices&)>& done) {
    Notices state;
    state.seen.assign(notices.size(), false);
    WaitFor(what, 20000, [&] {
        state.mappedNow = false;
        for (const auto& window : Others()) {
            if (window.geometry.size() != notices.front().size())
                continue;
            state.mappedNow = state.everMapped = true;
            // The notice is cut out of a grab of the whole screen, so it matches only while
            // nothing covers it.
            const QImage screen = m_x->Grab();
            for (std::size_t n = 0; n < notices.size(); ++n) {
                if (!state.seen[n] && screen.copy(window.geometry) == notices[n]) {
                    state.seen[n] = true;
                    if (!shots[n].empty())
                        Shot(shots[n], screen);
                }
            }
        }
        return done(state);
    });
    return state;
}

void Kiosk::Shot(const std::string& name, const QImage& image) {
    EXPECT_TRUE(image.save(QString::fromStdString((m_shots / (name + ".png")).string()))) << name;
}

void Kiosk::Keep(const std::string& file) {
    std::error_code error;
    // The error code keeps a file that is not there from throwing; it is simply not kept.
    fs::copy_file(file, m_shots / fs::path(file).filename(), fs::copy_options::overwrite_existing, error);
}

std::string Kiosk::Output() {
    std::string out;
    for (const char* name : {"castwell.out", "work/ZTK.err", "reader.out"}) {
        std::error_code error;
        // A process that has not started has no output file yet, so such a name is left out.
        if (fs::exists(m_root / name, error))
            out += std::string("--- ") + name + "\n" + testsupport::ReadFileBytes(m_root / name);
    }
    return out;
}

}  // namespace xvfbtest
