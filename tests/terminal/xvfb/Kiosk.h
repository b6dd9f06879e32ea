#pragma once
// The castwell program on an X server of the test's own (with or without a
// window manager), with everything it uses made afresh as the demo makes it:
// a plain folder as the medium holding the minimal sample's download, the
// reader simulator on COM1 (holding an ejected card in its mouth until it is
// taken), a fresh settings root. The test puts cards in and out, touches the
// screen through the X server, and looks at what the server shows;
// screenshots go to build/artifacts/xvfb/.

#include <QImage>
#include <QPoint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.h"
#include "TestSupport.h"
#include "XvfbSession.h"

namespace xvfbtest {

class Kiosk {
public:
    // Starts the X server (and the window manager); run and the manager name
    // the folder of the screenshots, build/artifacts/xvfb/<run>-<manager>/.
    // Start prepares the terminal's surroundings and starts castwell without
    // its splash; a test that starts castwell in another way (or more than
    // once) calls the two steps itself.
    explicit Kiosk(const std::string& run, XvfbSession::WindowManager manager = XvfbSession::WindowManager::None);
    ~Kiosk();
    void Start();
    // The medium with the election, the reader simulator, the settings.
    void Prepare();
    enum class Splash { LeftOut, Shown };
    // Starts castwell, as a kiosk's session does (the splash left out with
    // the -Embedding switch); it must not be running. environment: additions
    // for this start only (a library preloaded to end it at a chosen instant).
    void StartCastwell(Splash splash, const std::map<std::string, std::string>& environment = {});
    // Waits at most ms for castwell to end by itself: its status (128 + the
    // signal that ended it), or -1 while it still runs.
    int CastwellEnded(int ms);
    // Ends castwell as a pulled plug does (SIGKILL), between two steps.
    void KillCastwell();

    XvfbSession& Screen() { return *m_x; }
    // The terminal's folders: "main/Castwell/" holds the election, "media/" the medium.
    std::string Folder(const std::string& name) const { return (m_root / name).string() + "/"; }

    // A command for the reader simulator: "insert 2 admin", "remove", ...
    void Card(const std::string& command);
    // Whether the reader holds a card: false once the card is ejected (it
    // may still wait in the reader's mouth to be taken).
    bool CardInReader();

    // A touch after a voter's pause, or a quick one after the touch before
    // (well within the double-click interval: a double letter, a changed mind).
    enum class Pace { Natural, Quick };
    void Touch(QPoint point, Pace pace = Pace::Natural);

    // Polls condition for at most ms; a failure names what, with the
    // terminal's output. Stops early when the terminal has ended.
    bool WaitFor(const std::string& what, int ms, const std::function<bool()>& condition);
    // The first screen the terminal draws.
    QImage FirstScreen();
    // The screen once nothing on it has changed for a while.
    QImage Settled();
    // The screen once it differs from before and has settled.
    QImage ChangedFrom(const QImage& before, const std::string& what);
    // The mapped windows other than the terminal's frame (dialogs, notices).
    std::vector<XvfbSession::Window> Others();
    // The picture the splash window shows: the program's own, words and all.
    static QImage SplashPicture();
    // Where the splash window is on the screen (the mapped window the size
    // of its picture); empty while none is mapped.
    QRect SplashPlace();

    // What the screen showed of the notices while they were up.
    struct Notices {
        std::vector<bool> seen;  // each notice seen drawn at its window's place
        bool everMapped = false;
        bool mappedNow = false;
    };
    // Watches the screen until done holds: while a window the size of a
    // notice is mapped, its place on the screen is compared with each notice
    // as drawn. The screen is saved (shots[n], unless empty) when notice n is
    // first seen.
    Notices WatchNotices(const std::vector<QImage>& notices, const std::vector<std::string>& shots,
                         const std::string& what, const std::function<bool(const Notices&)>& done);

    void Shot(const std::string& name, const QImage& image);
    // Keeps a copy of one of the terminal's files beside the screenshots.
    void Keep(const std::string& file);

private:
    void Run(const std::vector<std::string>& arguments);
    std::string Output();

    testsupport::TempDir m_root;
    std::filesystem::path m_shots;
    std::unique_ptr<XvfbSession> m_x;
    std::unique_ptr<ChildProcess> m_reader;
    std::unique_ptr<ChildProcess> m_castwell;
};

}  // namespace xvfbtest
