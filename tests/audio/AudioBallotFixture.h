#pragma once
// An audio vote on a small generated election, heard through the recording
// device. Every clip is made with its own length, so the log names what was
// played: prompt files by their file names, a race's clip "race<IssueID>",
// a candidate's clip "c<IssueID>.<ConsiderationID>".
//
// The election (tests/audio/fixtures/audio-election.json), ballot 1:
//   10 straight party (kind 5, group 10): Blue 21, Green 22, Orange 23
//   11 Governor (kind 6, group 10): Blue, Green, Orange (+ Blue added here)
//   12 County Commission, ten candidates, vote for 2
//   13 recall (kind 8, group 13), 14 successor (kind 9; its second choice skipped)
//   15 ticket (kind 16, group 15), 16 its running mate (kind 17)
//   17 Measure A (yes/no), 18 seven candidates, 19 three candidates and a write-in

#include <QCoreApplication>
#include <QElapsedTimer>
#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Description.h"
#include "DownloadWriter.h"
#include "RecordingWaveDevice.h"
#include "ScriptedCardCalls.h"
#include "TestSupport.h"
#include "WaveTestSupport.h"
#include "election/ui/ElectionDoc.h"
#include "platform/DaoDatabase.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "platform/WaveFile.h"
#include "terminal/audio/AudioBallot.h"
#include "terminal/audio/AudioVote.h"

namespace audiotest {

namespace fs = std::filesystem;

// The dialog's timer on a clock the test moves.
class FakeTimer : public CSilenceTimer {
public:
    void Start(std::chrono::milliseconds interval) override {
        running = true;
        m_interval = interval;
        m_left = interval;
    }
    void Stop() override { running = false; }
    // Moves the clock; each expiry runs onExpiry (a repeating timer).
    void Advance(std::chrono::milliseconds by, const std::function<void()>& onExpiry) {
        while (running && by >= m_left) {
            by -= m_left;
            m_left = m_interval;
            onExpiry();
        }
        if (running)
            m_left -= by;
    }
    bool running = false;

private:
    std::chrono::milliseconds m_interval{0}, m_left{0};
};

class TestHost : public CAudioBallotHost {
public:
    void ReportFatalError(const std::string& text) override { fatalErrors.push_back(text); }
    bool IncrementProtectedCounter() override {
        ++counter;
        return true;
    }
    void SetBallotCancelled(bool value) override { cancelled = value; }
    std::int32_t* CardReader() override { return &slot; }
    void SelectExitScreen() override { ++exitScreens; }
    void CloseAudioBallot() override { ++closeRequests; }

    std::vector<std::string> fatalErrors;
    int counter = 0;
    bool cancelled = false;
    int exitScreens = 0;
    int closeRequests = 0;
    std::int32_t slot = 7;
};

inline bool ProcessEventsUntil(const std::function<bool()>& done) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

class AudioElection {
public:
    AudioElection() {
        const fs::path installed = fs::path(MARVESSA_BINARY_DIR) / "system";
        for (const char* name : {"election.mdb", "layout.sty", "Tessaly.MDW"})
            fs::copy_file(installed / name, system / name);
        HKEY key = nullptr;
        RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\Quorvane\\Marvessa", KEY_ALL_ACCESS, &key);
        const DWORD plainFolder = 1;
        RegSetValueEx(key, "MediaIsPlainFolder", REG_DWORD, reinterpret_cast<const std::uint8_t*>(&plainFolder), 4);
        RegCloseKey(key);
        SetMessageBoxPresenter([this](const std::string& text, const std::string&, unsigned) {
            boxes.push_back(text);
            return IDOK;
        });
        doc.SetSystemFolder(system.folder());
        doc.SetMediaFolder(media.folder());
        doc.SetElectionFolder(disk.folder() + "Castwell/");
        doc.SetPrompt([](const std::string&, int) { return IDOK; });
        election = electiongen::LoadDescription(testsupport::SourcePath("tests/audio/fixtures/audio-election.json").string());
        electiongen::WriteDownloadFile((media / "election.dld").string(), election, 3);
        testsupport::WriteFileBytes(media / "label.txt", "HARROW\n");
        opened = doc.CheckMediaDrive() && doc.OpenNewElection() == 1;
        if (!opened)
            return;
        // A second party for Cy Orange in the Governor's race.
        doc.GetDatabase()->Execute("INSERT INTO [Consideration Affs] ([IssueID], [ConsiderationID], [GPEntityID]) VALUES (11, 3, 21)");
        LabelDatabaseClips();
        for (const char* name : CAudioBallot::kPromptFiles)
            testsupport::WriteFileBytes(main / name, ClipFor(name));
    }
    ~AudioElection() {
        doc.CloseElection();
        SetMessageBoxPresenter({});
    }

    // A clip of its own length for a name.
    std::string ClipFor(const std::string& name) {
        auto found = m_lengths.find(name);
        std::size_t length = 0;
        if (found == m_lengths.end()) {
            length = 40 + 2 * m_names.size();
            m_lengths[name] = length;
            m_names[length] = name;
        } else {
            length = found->second;
        }
        return wavetest::Wave({}, std::string(length, '\x90'));
    }
    std::string NameOf(const CWaveClip& clip) const {
        auto found = m_names.find(clip.samples.size());
        return found == m_names.end() ? "?" : found->second;
    }

    std::string MainFolder() const { return main.folder(); }

    testsupport::ScopedRegistryRoot registry;
    testsupport::TempDir system, media, disk, main;
    CElectionDoc doc;
    electiongen::Election election;
    std::vector<std::string> boxes;
    bool opened = false;

private:
    void SetBlob(const std::string& sql, const std::string& bytes) {
        sqlite3_stmt* statement = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(doc.GetDatabase()->Handle(), sql.c_str(), -1, &statement, nullptr), SQLITE_OK);
        sqlite3_bind_blob(statement, 1, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
        EXPECT_EQ(sqlite3_step(statement), SQLITE_DONE);
        sqlite3_finalize(statement);
    }
    void LabelDatabaseClips() {
        for (const auto& contest : election.contests) {
            const std::string issue = std::to_string(contest.issueId);
            SetBlob("UPDATE [Issue Text] SET [BodyAudio] = ? WHERE [IssueID] = " + issue, ClipFor("race" + issue));
            for (const auto& choice : contest.choices)
                if (choice.writeIn != 1)
                    SetBlob("UPDATE [Element Text] SET [TextAudio] = ? WHERE [IssueID] = " + issue +
                                " AND [ConsiderationID] = " + std::to_string(choice.considerationId),
                            ClipFor("c" + issue + "." + std::to_string(choice.considerationId)));
        }
    }

    std::map<std::string, std::size_t> m_lengths;
    std::map<std::size_t, std::string> m_names;
};

// One voter's audio vote on the election.
class AudioVoteRun {
public:
    explicit AudioVoteRun(AudioElection& e, CAudioVoter voter = DefaultVoter())
        : election(e), vote(e.doc, host, timer, device, e.MainFolder(), std::chrono::milliseconds(10000)) {
        WaveOutSetVolume(0xFFFFFFFF);
        card.card.present = true;
        card.card.type = 0x21;  // a voter's card with the audio-ballot mark
        card.card.id = std::to_string(voter.idNumber);
        SetCardCalls(&card);
        vote.Start(voter);
    }
    ~AudioVoteRun() {
        SetCardCalls(nullptr);
        WaveOutSetVolume(0xFFFFFFFF);
    }

    static CAudioVoter DefaultVoter() {
        CAudioVoter voter;
        voter.ballotId = 1;
        voter.languageId = 1;
        voter.level1 = 1;
        voter.level2 = 101;
        voter.level3 = -1;
        voter.idNumber = 4321;
        return voter;
    }

    // Ends every clip as it plays until nothing plays any more; the names
    // heard since the last call (clips played with the wait flag included).
    std::vector<std::string> Hear() {
        for (int guard = 0; guard < 500 && vote.IsPlaying(); ++guard) {
            if (!device->EndClip()) {
                ADD_FAILURE() << "a clip should be playing";
                break;
            }
            const std::size_t before = device->Log().size();  // the clip just ended is in it
            // Until the end has been handled: the next clip started, or quiet.
            ProcessEventsUntil([&] { return !vote.IsPlaying() || device->Log().size() > before; });
        }
        return Heard();
    }
    // A key, then what it makes the terminal say.
    std::vector<std::string> Press(char key) {
        vote.OnKeyDown(key, 1);
        return Hear();
    }
    // The names logged since the last call, without ending anything.
    std::vector<std::string> Heard() {
        const auto log = device->Log();
        std::vector<std::string> names;
        for (std::size_t i = m_seen; i < log.size(); ++i)
            names.push_back(election.NameOf(log[i].clip));
        m_seen = log.size();
        return names;
    }

    AudioElection& election;
    TestHost host;
    FakeTimer timer;
    ScriptedCardCalls card;
    std::shared_ptr<CRecordingWaveDevice> device = std::make_shared<CRecordingWaveDevice>();
    CAudioVote vote;

private:
    std::size_t m_seen = 0;
};

}  // namespace audiotest
