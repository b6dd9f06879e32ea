// The built castwell ended by SIGKILL right after a chosen change to its
// files (a preloaded library watches the election folder and the medium; the
// program carries nothing for it), while it records a ballot, sets the
// election for counting or ends counting; then started again on the same
// folders and worked as a poll worker does: the card left in the reader
// taken, the administrator's card and PIN, the election loaded. The terminal
// must come back without a question and without anybody repairing files,
// with every ballot whose exit screen was shown in both copies and the two
// copies alike, and take the next voter. Screenshots go to
// build/artifacts/xvfb/crash-<case>-none/.

#include <QElapsedTimer>
#include <QThread>
#include <filesystem>
#include <string>
#include <vector>

#include "Kiosk.h"
#include "KioskPlaces.h"
#include "AuditEntries.h"
#include "election/BallotResultsFile.h"

using xvfbtest::Kiosk;
using xvfbtest::Places;

namespace {

enum class Action { record, setForElection, endCounting };

struct CrashCase {
    const char* name;
    Action action;
    // FILE_DEATH_AT: the change castwell dies right after ("<operation>:<path ending>:<n>").
    const char* deathAt;
    // Whether the copies differ afterwards, which the next opening settles
    // with an audit line (a record torn behind the last counted one is
    // simply overwritten by the next ballot).
    bool copiesDiffer;
};

void PrintTo(const CrashCase& c, std::ostream* out) {
    *out << c.name << " (" << c.deathAt << ")";
}

// The changes are counted from castwell's start, which loads the election
// once (and opens the polls when the election counts) before the action.
const CrashCase kCases[] = {
    // The main copy's new ballot record written only in part.
    {"RecordTornInTheMainCopy", Action::record, "torn-write:Castwell/election.brs:1", false},
    // The ballot whole in the main copy, the medium's copy not yet written.
    {"RecordBetweenTheCopies", Action::record, "sync:Castwell/election.brs:1", true},
    // The new poll status in the main copy's header, not yet in the medium's.
    {"SetForElectionBetweenTheHeaders", Action::setForElection, "write:Castwell/election.brs:1", true},
    {"EndCountingBetweenTheHeaders", Action::endCounting, "write:Castwell/election.brs:1", true},
};

class XvfbCrashTest : public xvfbtest::KioskTest, public ::testing::WithParamInterface<CrashCase> {
protected:
    void SetUp() override {
        xvfbtest::KioskTest::SetUp();
        m_places = FindPlaces();
    }

    bool AnotherWindow(Kiosk& kiosk) { return !kiosk.Others().empty(); }

    // The administrator's card (unless it is in the reader already, as
    // castwell finds it at a start) and PIN.
    void EnterPin(Kiosk& kiosk, bool cardIn = false) {
        if (!cardIn)
            kiosk.Card("insert 2 admin");
        ASSERT_TRUE(kiosk.WaitFor("the PIN dialog", 20000, [&] { return AnotherWindow(kiosk); }));
        kiosk.Settled();
        for (QPoint key : m_places.pinKey)
            kiosk.Touch(key);
        kiosk.Touch(m_places.pinOk);
    }

    std::vector<QImage> Notices() const { return {std::begin(m_places.notice), std::end(m_places.notice)}; }

    // The election loaded from the administrator screen: for an election in
    // counting the polls open and the card comes out ("Please remove
    // administrator card"), which is taken; else the administrator screen
    // stays. True when the polls opened. A question on the way fails.
    bool LoadElection(Kiosk& kiosk, const std::string& shot, bool cardIn = false) {
        EnterPin(kiosk, cardIn);
        bool pollsOpened = false;
        QElapsedTimer quiet;  // how long no window has stood over the screen
        kiosk.WatchNotices(Notices(), {"", "", ""}, "the election loaded", [&](const Kiosk::Notices& n) {
            pollsOpened = n.seen[2];
            if (AnotherWindow(kiosk) || !n.everMapped)
                quiet.invalidate();
            else if (!quiet.isValid())
                quiet.start();
            return n.seen[2] || (quiet.isValid() && quiet.elapsed() > 1500);
        });
        kiosk.Shot(shot, kiosk.Settled());
        if (pollsOpened) {
            kiosk.Card("remove");
            EXPECT_TRUE(kiosk.WaitFor("the notice gone", 20000, [&] { return !AnotherWindow(kiosk); }));
        }
        return pollsOpened;
    }

    // From the administrator screen of an election before counting to open
    // polls: Set For Election, Exit Admin, and the election loaded again.
    void SetForElectionAndOpenPolls(Kiosk& kiosk, const std::string& shot) {
        kiosk.Touch(m_places.setForElection);
        kiosk.Settled();
        kiosk.Touch(m_places.exitAdmin);
        ASSERT_TRUE(kiosk.WaitFor("the card ejected", 20000, [&] { return !kiosk.CardInReader(); }));
        kiosk.Card("remove");
        ASSERT_TRUE(kiosk.WaitFor("the notice gone", 20000, [&] { return !AnotherWindow(kiosk); }));
        ASSERT_TRUE(LoadElection(kiosk, shot));
    }

    // A voter's ballot: the card, Start, the mayor's first choice, Done and
    // Record Vote. True once the exit screen was shown (the ballot counts
    // as acknowledged); afterDeath: castwell is expected to die on the way.
    bool Vote(Kiosk& kiosk, const std::string& shot, bool afterDeath = false) {
        QImage screen = kiosk.Settled();
        kiosk.Card("insert 2 voter");
        screen = kiosk.ChangedFrom(screen, "the instruction screen");
        kiosk.Touch(m_places.start);
        screen = kiosk.ChangedFrom(screen, "the ballot");
        for (int page = 0; page < m_places.mayorPage; ++page) {
            kiosk.Touch(m_places.next);
            screen = kiosk.ChangedFrom(screen, "the next page");
        }
        kiosk.Touch(m_places.mayor[0].center());
        screen = kiosk.ChangedFrom(screen, "the choice marked");
        for (int page = m_places.mayorPage; page < m_places.lastPage; ++page) {
            kiosk.Touch(m_places.next);
            screen = kiosk.ChangedFrom(screen, "the next page");
        }
        kiosk.Touch(m_places.next);
        if (!kiosk.WaitFor("the record dialog", 20000, [&] { return AnotherWindow(kiosk); }))
            return false;
        kiosk.Settled();
        kiosk.Touch(m_places.record);
        if (afterDeath)
            return false;
        if (!kiosk.WaitFor("the exit screen", 20000, [&] { return !AnotherWindow(kiosk); }))
            return false;
        kiosk.Shot(shot, kiosk.Settled());
        kiosk.Card("remove");
        return true;
    }

    // What one copy of the results file holds, read as the terminal reads it.
    struct Copy {
        std::vector<CBallotRecord> ballots;
        int pollStatus = 0;
    };
    Copy CopyIn(const std::string& folder) {
        CBallotResultsFile file(Doc().GetElectionHeader(), folder, "");
        file.Open(CRedundantRecordFile::modeOpenExisting);
        Copy copy;
        copy.pollStatus = file.GetHeader().pollStatus;
        copy.ballots.resize(static_cast<std::size_t>(file.GetHeader().recordCount));
        for (std::size_t n = 0; n < copy.ballots.size(); ++n)
            file.ReadBallot(static_cast<int>(n + 1), copy.ballots[n], CRedundantRecordFile::mainCopy);
        return copy;
    }

    // Both copies read whole and alike, holding at least the acknowledged ballots.
    Copy AlikeCopies(Kiosk& kiosk, std::size_t acknowledged) {
        Copy main, medium;
        EXPECT_NO_THROW(main = CopyIn(kiosk.Folder("main/Castwell")));
        EXPECT_NO_THROW(medium = CopyIn(kiosk.Folder("media")));
        EXPECT_EQ(main.pollStatus, medium.pollStatus);
        EXPECT_EQ(main.ballots, medium.ballots);
        EXPECT_GE(main.ballots.size(), acknowledged);
        return main;
    }

    Places m_places;
};

}  // namespace

TEST_P(XvfbCrashTest, TheTerminalKilledAtAFileChangeComesBackWithEveryBallot) {
    const CrashCase& c = GetParam();
    if (HasFatalFailure())
        return;
    Kiosk kiosk(std::string("crash-") + c.name);
    kiosk.Prepare();
    kiosk.StartCastwell(Kiosk::Splash::LeftOut);
    kiosk.FirstScreen();
    std::size_t acknowledged = 0;
    if (c.action == Action::setForElection) {
        ASSERT_FALSE(LoadElection(kiosk, "01-admin"));
    } else {
        ASSERT_FALSE(LoadElection(kiosk, "01-admin"));
        SetForElectionAndOpenPolls(kiosk, "02-polls-open");
        if (HasFatalFailure())
            return;
        if (c.action == Action::endCounting) {
            ASSERT_TRUE(Vote(kiosk, "03-exit"));
            acknowledged = 1;
        }
    }

    // Castwell again, now to die right after the chosen change: a pulled
    // plug between two steps first, once the terminal is at rest.
    kiosk.Settled();
    QThread::msleep(500);
    kiosk.KillCastwell();
    kiosk.StartCastwell(Kiosk::Splash::LeftOut,
                        {{"LD_PRELOAD", MARVESSA_BINARY_DIR "/tests/libfile_death_preload.so"},
                         {"FILE_DEATH_FOLDERS", kiosk.Folder("main") + ":" + kiosk.Folder("media")},
                         {"FILE_DEATH_AT", c.deathAt},
                         {"FILE_DEATH_LOG", kiosk.Folder("work") + "changes.log"},
                         // the sanitizers' runtime need not come first for a library that only passes calls on
                         {"ASAN_OPTIONS", "verify_asan_link_order=0:detect_leaks=0"}});
    kiosk.FirstScreen();
    switch (c.action) {
    case Action::record:
        ASSERT_TRUE(LoadElection(kiosk, "04-polls-open"));
        Vote(kiosk, "", true);
        break;
    case Action::setForElection:
        ASSERT_FALSE(LoadElection(kiosk, "04-admin"));
        kiosk.Touch(m_places.setForElection);
        break;
    case Action::endCounting:
        ASSERT_TRUE(LoadElection(kiosk, "04-polls-open"));
        EnterPin(kiosk);
        kiosk.Settled();
        kiosk.Touch(m_places.endCounting);
        break;
    }
    const int ended = kiosk.CastwellEnded(30000);
    kiosk.Keep(kiosk.Folder("work") + "changes.log");
    ASSERT_EQ(ended, 128 + 9) << "castwell did not die at " << c.deathAt << ": see "
                              << kiosk.Folder("work") + "changes.log";

    // Started again as a poll worker does: a voter's card left in the reader
    // comes out and is taken; the administrator's card left there asks for
    // its PIN at once.
    kiosk.StartCastwell(Kiosk::Splash::LeftOut);
    kiosk.FirstScreen();
    const bool adminCardIn = c.action != Action::record;
    if (!adminCardIn) {
        ASSERT_TRUE(kiosk.WaitFor("the voter's card ejected", 20000, [&] { return !kiosk.CardInReader(); }));
        kiosk.Card("remove");
    }
    const bool pollsOpen = LoadElection(kiosk, "05-after-restart", adminCardIn);
    if (HasFailure())
        return;
    ASSERT_FALSE(AnotherWindow(kiosk)) << "a question or a message stands on the screen: see 05-after-restart";
    const Copy settled = AlikeCopies(kiosk, acknowledged);
    // What was settled is on record.
    bool settledOnRecord = false;
    for (const std::string& entry : testsupport::AuditEntryTexts(Doc().GetElectionHeader(), kiosk.Folder("main/Castwell")))
        settledOnRecord |= entry.rfind("Settled election.brs", 0) == 0;
    EXPECT_EQ(settledOnRecord, c.copiesDiffer) << "the audit lines do not say what was settled";
    const std::string errorLog = kiosk.Folder("work") + "ZTK.err";
    const std::string errors = std::filesystem::exists(errorLog) ? testsupport::ReadFileBytes(errorLog) : "";
    EXPECT_EQ(errors, "") << "the terminal logged errors";
    if (c.action == Action::endCounting && !pollsOpen) {
        // Counting ended: the administrator screen stands for the reports.
        EXPECT_EQ(settled.pollStatus, 6);
        return;
    }

    // The next step: ballots are taken again.
    if (!pollsOpen) {
        EXPECT_EQ(settled.pollStatus, 4);
        SetForElectionAndOpenPolls(kiosk, "06-polls-open");
        if (HasFatalFailure())
            return;
    }
    ASSERT_TRUE(Vote(kiosk, "07-exit"));
    const Copy after = AlikeCopies(kiosk, acknowledged + 1);
    EXPECT_EQ(after.ballots.size(), settled.ballots.size() + 1);
}

INSTANTIATE_TEST_SUITE_P(Deaths, XvfbCrashTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });
