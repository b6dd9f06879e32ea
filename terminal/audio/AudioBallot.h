#pragma once
// The audio ballot's engine: the voter's races and candidates with their
// recorded clips, a queue of wave clips played one after the other, and the
// state machine that turns keypad keys and the ends of clips into prompts and
// marks; at the end it records the ballot like a screen ballot.
//
// Loading (one race per issue of the ballot, in ballot order):
//   - one candidate per consideration row of the issue, in ascending
//     ConsiderationID; a consideration whose Flags bit 0 is set is skipped
//     (not heard, its vote bit always 0), as on the screen;
//   - a candidate's parties are its affiliation rows; its clip is the
//     TextAudio of its own element row (same IssueID and ConsiderationID,
//     lowest ElementID), so every choice is heard once, named by its clip.
// Recording: per race in ballot order, one vote bit per consideration row
// (skipped ones 0), no write-ins: the layout the screen ballot writes.
//
// Prompt files are read whole from the terminal's main folder when queued.
// Events: 0 the clip playing has ended, -1 silence, 1 start, 2 enter the
// first race, and the key characters '0'-'9', '*', '#'.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "terminal/audio/AudioBallotHost.h"

class CElectionDoc;
class CWavePlayer;

struct AudioCandidate {
    std::int32_t party = 0;               // its first party (GPEntityID), 0 when none
    std::vector<std::int32_t> parties;    // every party of its affiliation rows
    int chosen = 0;                       // 0 or 1
    std::vector<std::uint8_t> clip;       // empty when the database has none
    int position = 0;                     // its vote bit within the race
};

struct AudioRace {
    std::int32_t issueId = 0;
    int kind = 0;          // IssueTypeID
    int active = 1;        // 0 for kinds 9 and 17 until a linked race opens them
    int voteFor = 0;       // MaxSelections
    std::int32_t group = 0;  // TicketID
    int choiceCount = 0;
    std::vector<std::uint8_t> clip;  // the issue's BodyAudio
    std::vector<AudioCandidate> candidates;
    int positions = 0;     // consideration rows, skipped ones included: its vote bits

    bool HasChoices() const { return choiceCount > 0; }
};

class CAudioBallot {
public:
    // Plays through player (not owned); prompt files come from mainFolder
    // (ending with '/').
    CAudioBallot(CAudioBallotHost& host, CWavePlayer& player, std::string mainFolder);
    ~CAudioBallot();
    CAudioBallot(const CAudioBallot&) = delete;
    CAudioBallot& operator=(const CAudioBallot&) = delete;

    // Loads the voter's races from the open election database of the
    // document (database errors are thrown); the current race is -1.
    void LoadBallot(CElectionDoc& document, const CAudioVoter& voter);

    // Runs one event; 1 busy, 0 idle (nothing left to play, nothing pending).
    int OnEvent(int event);

    // Stops and forgets the clip playing; nothing is reported for it.
    void StopAudio();
    // '#' louder, '*' softer, by 4096 within bounds; both channels take the
    // left channel's new level.
    void ChangeVolume(int key);
    // True when the ballot was stored (or, in test counting, counted); a
    // failure has been reported as a fatal error.
    bool RecordBallot();
    // A failure of the clip playing (from the player): "Error playing audio.".
    void OnPlayFailure();

    // True once a fatal error was reported; the engine then stays silent.
    bool HasFailed() const { return m_failed; }
    // True once the voter cast the ballot; later events do nothing.
    bool IsFinished() const { return m_finished; }

    // Inspection, for the dialog and tests.
    const std::vector<AudioRace>& Races() const { return m_races; }
    int CurrentRace() const { return m_currentRace; }
    bool IsReviewing() const { return m_review; }
    bool IsAskingToCast() const { return m_cast; }

    // The prompt files the ballot plays from the main folder.
    static constexpr const char* kPromptFiles[] = {
        "instructions.wav", "Press1.wav", "Press2.wav", "Press3.wav", "Press4.wav", "Press5.wav", "Press6.wav",
        "Press7.wav", "ToVoteFor.wav", "MoreCandidates.wav", "RaceInstructions.wav", "SelectedToVote.wav",
        "RaceVoteMore.wav", "InvalidSelection.wav", "RaceVoted.wav", "RaceNotVoted.wav", "RaceReview.wav",
        "CastBallot.wav", "VoteRecorded.wav",
    };

private:
    struct QueuedClip {
        std::vector<std::uint8_t> bytes;
        bool unreadable = false;  // a prompt file that could not be read
    };

    int Dispatch(int event);
    int PresentRace();
    int LeaveRace();
    // Plays the next clip without waiting; when nothing is left to play, the
    // queue counts as played out (event 0).
    int Play();
    // True when a clip was started (or, with wait, played).
    bool PlayNext(bool wait);
    bool MoveRace(int direction);
    bool SelectCandidate(int place);
    void PropagateLinkedRaces();
    void TakePartyChoices(const AudioRace& source, AudioRace& target);
    void MirrorRace(const AudioRace& source, AudioRace& target);
    void ClearRaceChoices();
    void QueueRacePrompts();
    void QueueRaceReview();
    void QueueWaveFile(const std::string& name);
    void QueueClip(const std::vector<std::uint8_t>& clip);
    void ClearQueue();
    void ReportFailure(const std::string& text, bool audit);
    void StoreBallot();

    CAudioBallotHost& m_host;
    CWavePlayer& m_player;
    std::string m_mainFolder;
    CElectionDoc* m_document = nullptr;
    CAudioVoter m_voter;
    std::vector<AudioRace> m_races;
    int m_currentRace = -1;
    int m_pageOffset = 0;
    bool m_review = false;
    bool m_cast = false;
    bool m_reviewAll = false;
    int m_pendingEvent = 0;
    std::vector<QueuedClip> m_queue;
    std::size_t m_queuePosition = 0;
    bool m_failed = false;
    bool m_finished = false;  // the ballot was cast (or its recording failed)
};
