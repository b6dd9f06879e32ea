/*
 * Conducts a vote by sound and keypad. LoadBallot copies the ballot's races, candidates and clips
 * into memory; from then on OnEvent is driven by keys and by the end of each clip. Dispatch
 * interprets a key by the current mode (voting, reviewing a race, or the cast question), fills a
 * queue of clips, and Play starts it. Races are left through LeaveRace, which updates linked races
 * before it moves on. After the last race a 9 stores the ballot through RecordBallot. Once failed
 * or finished, the object ignores further events.
 */
#include "terminal/audio/AudioBallot.h"

#include <fstream>
#include <iterator>
#include <map>
#include <utility>

#include "cardlib/client/CardCalls.h"
#include "election/BallotRecord.h"
#include "election/BallotResultsFile.h"
#include "election/ConsAffForBallotSet.h"
#include "election/ConsForBallotSet.h"
#include "election/ElementsForBallotSet.h"
#include "election/IssuesForBallotSet.h"
#include "election/ui/ElectionDoc.h"
#include "election/util/APPException.h"
#include "election/util/BuildSettings.h"
#include "platform/WaveFile.h"
#include "platform/qt/WavePlayer.h"

namespace {

// Keys 1 to 7 choose from the current page, 8 turns the page, 9 leaves the race and 0 presents it
// again, so a page has room for no more than seven candidates.
constexpr int kPageSize = 7;
// Internal events share one int with the keys. They cannot collide: the key characters start at 35
// for '#', and OnEvent uses 0 and -1 for the end of a clip and for a replay.
constexpr int kStartEvent = 1;
constexpr int kFirstRaceEvent = 2;
constexpr int kPollStatusPreElection = 4;
constexpr int kPollStatusCounting = 5;

using ConsiderationKey = std::pair<std::int32_t, int>;  // IssueID, ConsiderationID

bool IsKey(int event) {
    return (event >= '0' && event <= '9') || event == '*' || event == '#';
}

}  // namespace

CAudioBallot::CAudioBallot(CAudioBallotHost& host, CWavePlayer& player, std::string mainFolder)
    : m_host(host), m_player(player), m_mainFolder(std::move(mainFolder)) {}

// The player is passed in from outside, so a clip still sounding has to be stopped here.
CAudioBallot::~CAudioBallot() {
    m_player.Stop();
}

// ---- loading ------------------------------------------------------------

void CAudioBallot::LoadBallot(CElectionDoc& document, const CAudioVoter& voter) {
    // Only the document's address is kept, so the document has to outlive the vote: failures are
    // audited and the ballot is stored through it.
    m_document = &document;
    m_voter = voter;
    m_races.clear();
    m_currentRace = -1;
    CDaoDatabase* database = document.GetDatabase();
    if (!database)
        ThrowInternalError();

    // Parties, clips and considerations are gathered first, keyed by issue, so that the issue loop
    // at the end can put each race together without further queries.
    std::map<ConsiderationKey, std::vector<std::int32_t>> parties;
    {
        CConsAffForBallotSet affs(database);
        affs.OpenForBallot(voter.ballotId, voter.languageId);
        for (; !affs.IsEOF(); affs.MoveNext())
            parties[{affs.m_IssueID, affs.m_ConsiderationID}].push_back(affs.m_GPEntityID);
        affs.Close();
    }
    std::map<ConsiderationKey, std::pair<int, std::vector<std::uint8_t>>> clips;  // lowest ElementID's TextAudio
    {
        CElementsForBallotSet elements(database);
        elements.OpenForBallot(voter.ballotId, voter.languageId);
        for (; !elements.IsEOF(); elements.MoveNext()) {
            const ConsiderationKey key{elements.m_IssueID, elements.m_ConsiderationID};
            auto found = clips.find(key);
            // A consideration can have several elements; the clip of the lowest ElementID wins,
            // whatever order the rows come in.
            if (found == clips.end() || elements.m_ElementID < found->second.first)
                clips[key] = {elements.m_ElementID, elements.m_TextAudio};
        }
        elements.Close();
    }
    struct Consideration {
        int id;
        std::int32_t flags;
    };
    std::map<std::int32_t, std::vector<Consideration>> considerations;  // by IssueID, in query order
    {
        CConsForBallotSet cons(database);
        cons.OpenForBallot(voter.ballotId, voter.languageId);
        for (; !cons.IsEOF(); cons.MoveNext())
            considerations[cons.m_IssueID].push_back({cons.m_ConsiderationID, cons.m_Flags});
        cons.Close();
    }

    CIssuesForBallotSet issues(database);
    issues.OpenForBallot(voter.ballotId, voter.languageId);
    for (; !issues.IsEOF(); issues.MoveNext()) {
        AudioRace race;
        race.issueId = issues.m_IssueID;
        race.kind = issues.m_IssueTypeID;
        // Kinds 9 and 17 start inactive, and MoveRace passes over them. A race of kind 9 is opened
        // by its linked race; one of kind 17 stays silent and only receives copied marks.
        race.active = race.kind == 9 || race.kind == 17 ? 0 : 1;
        race.voteFor = issues.m_MaxSelections;
        race.group = issues.m_TicketID;
        race.clip = issues.m_BodyAudio;
        for (const Consideration& c : considerations[race.issueId]) {
            // The position counts skipped considerations too, because it is the candidate's place
            // among the recorded vote bits. With three considerations and the second skipped, the
            // two candidates get positions 0 and 2, and race.positions is 3.
            const int position = race.positions++;
            if (c.flags & 1)
                continue;  // skipped, as on the screen
            AudioCandidate candidate;
            candidate.position = position;
            const ConsiderationKey key{race.issueId, c.id};
            if (auto found = parties.find(key); found != parties.end())
                candidate.parties = found->second;
            // The first party row stands for the candidate when a party choice is carried to
            // another race; 0 means no party.
            candidate.party = candidate.parties.empty() ? 0 : candidate.parties.front();
            if (auto found = clips.find(key); found != clips.end())
                candidate.clip = found->second.second;
            race.candidates.push_back(std::move(candidate));
        }
        m_races.push_back(std::move(race));
    }
    issues.Close();
}

// ---- the state machine ---------------------------------------------------

int CAudioBallot::OnEvent(int event) {
    if (m_failed || m_finished)
        return 0;
    // Event 0 reports that a clip has ended. The next one is started; when the queue is used up,
    // the pending event runs, for example the review after a completed race.
    if (event == 0) {
        if (PlayNext(false))
            return 1;
        // The pending event is cleared before it is dispatched, because Dispatch may set a new
        // one.
        if (m_pendingEvent) {
            const int pending = m_pendingEvent;
            m_pendingEvent = 0;
            return Dispatch(pending);
        }
        return 0;
    }
    // Event -1 repeats the prompt. Rewinding is enough, since played clips stay in the queue until
    // ClearQueue.
    if (event == -1) {
        m_queuePosition = 0;
        return Play();
    }
    // The volume keys return before the queue and the pending event are touched, so the prompt
    // goes on and its follow-up still comes.
    if (event == '*' || event == '#') {
        ChangeVolume(event);
        return 1;
    }
    // A key answers the prompt being heard: what was to follow it no longer
    // does (a key pressed during the confirmation of a completed race must not
    // have that race's review replace what the key asked for).
    if (IsKey(event))
        m_pendingEvent = 0;
    return Dispatch(event);
}

int CAudioBallot::Dispatch(int event) {
    // Each dispatched event begins with silence and an empty queue; clips left from the previous
    // prompt would otherwise be heard before the new ones.
    StopAudio();
    ClearQueue();
    if (m_cast) {
        if (event == '9') {
            // One answer casts the ballot: keys that come before the dialog
            // has closed must not record it again.
            m_finished = true;
            if (RecordBallot()) {
                QueueWaveFile("VoteRecorded.wav");
                // This clip is played with waiting, because the host is told to close the audio
                // ballot right after it.
                PlayNext(true);
            }
            m_host.CloseAudioBallot();
            return 0;
        }
        if (event != '0') {
            QueueWaveFile("InvalidSelection.wav");
            QueueWaveFile("CastBallot.wav");
            return Play();
        }
        // A 0 at the cast question goes back to the first active race. With m_reviewAll set,
        // LeaveRace then reads out a review of each following race, voted or not.
        m_reviewAll = true;
        m_cast = false;
        event = kFirstRaceEvent;
    } else if (m_review) {
        if (event == '0') {
            // After clearing, the 0 goes on into the switch below, where PresentRace finds no
            // choices and offers the candidates again. A 9 goes on likewise and leaves the race.
            ClearRaceChoices();
        } else if (event != '9') {
            QueueWaveFile("InvalidSelection.wav");
            QueueWaveFile("RaceReview.wav");
            return Play();
        }
        m_review = false;
    }

    switch (event) {
    case kStartEvent:
        // The move goes ahead of the instructions, but the race itself is presented only when they
        // have been heard, through the pending event.
        MoveRace(-2);
        QueueWaveFile("instructions.wav");
        m_pendingEvent = kFirstRaceEvent;
        return Play();
    case kFirstRaceEvent:
        MoveRace(-2);
        return PresentRace();
    case '0':
        return PresentRace();
    case '8': {
        if (m_currentRace >= 0 && static_cast<int>(m_races[m_currentRace].candidates.size()) > kPageSize) {
            // The test is on the candidate count alone: a page past the last
            // candidate offers only the race clip and its instructions.
            m_pageOffset += kPageSize;
            QueueRacePrompts();
            m_review = false;
        } else {
            QueueWaveFile("InvalidSelection.wav");
            QueueWaveFile("RaceInstructions.wav");
        }
        return Play();
    }
    case '9':
        return LeaveRace();
    default:
        // Keys 1 to 7 become places 0 to 6, and SelectCandidate rejects whatever falls outside.
        // True means the race is complete, so its review follows once the confirmation has been
        // heard.
        if (SelectCandidate(event - '1'))
            m_pendingEvent = '0';
        return Play();
    }
}

int CAudioBallot::PresentRace() {
    m_pageOffset = 0;
    if (m_currentRace < 0) {
        // A ballot without an active race: straight to the cast question.
        m_cast = true;
        QueueWaveFile("CastBallot.wav");
        return Play();
    }
    // A race that already has choices is read back, and m_review makes the next key an answer to
    // that review; an empty race goes straight to the candidates.
    if (m_races[m_currentRace].HasChoices()) {
        QueueRaceReview();
        m_review = true;
    } else {
        QueueRacePrompts();
        m_review = false;
    }
    return Play();
}

int CAudioBallot::LeaveRace() {
    m_pageOffset = 0;
    if (m_currentRace >= 0) {
        if (!m_reviewAll && !m_races[m_currentRace].HasChoices()) {
            QueueWaveFile("RaceNotVoted.wav");
            // Played with waiting, since the next race's prompts stop whatever is sounding and
            // would cut this notice off.
            PlayNext(true);
            ClearQueue();
            if (m_failed)
                return 0;
        }
        // Has to come before MoveRace: a race that this one has just opened must be active already
        // to be found as the next one.
        PropagateLinkedRaces();
    }
    if (m_currentRace >= 0 && MoveRace(1)) {
        if (m_reviewAll) {
            QueueRaceReview();
            m_review = true;
            return Play();
        }
        return Dispatch('0');
    }
    m_cast = true;
    QueueWaveFile("CastBallot.wav");
    return Play();
}

// ---- races and candidates ------------------------------------------------

bool CAudioBallot::MoveRace(int direction) {
    // Direction 1 and -1 look for the next and previous active race, -2 and 2 for the first and
    // the last. If there is none, m_currentRace stays unchanged, so a ballot without active races
    // keeps -1.
    const int count = static_cast<int>(m_races.size());
    int start = 0, step = 1;
    switch (direction) {
    case 1: start = m_currentRace + 1; break;
    case -2: start = 0; break;
    case 2: start = count - 1; step = -1; break;
    case -1: start = m_currentRace - 1; step = -1; break;
    default: ThrowInternalError();
    }
    for (int i = start; i >= 0 && i < count; i += step) {
        if (m_races[i].active) {
            m_currentRace = i;
            return true;
        }
    }
    return false;
}

bool CAudioBallot::SelectCandidate(int place) {
    // The place is relative to the page: on the second page, with offset 7, key 3 is place 2 and
    // means candidate index 9.
    const int index = m_pageOffset + place;
    if (m_currentRace < 0 || place < 0 || place >= kPageSize || index < 0 ||
        index >= static_cast<int>(m_races[m_currentRace].candidates.size())) {
        QueueWaveFile("InvalidSelection.wav");
        QueueWaveFile("RaceInstructions.wav");
        return false;
    }
    AudioRace& race = m_races[m_currentRace];
    AudioCandidate& candidate = race.candidates[index];
    // Choosing the same candidate twice repeats the confirmation but is counted once.
    if (!candidate.chosen) {
        candidate.chosen = 1;
        ++race.choiceCount;
    }
    QueueWaveFile("SelectedToVote.wav");
    QueueClip(candidate.clip);
    if (race.choiceCount >= race.voteFor)
        return true;
    QueueWaveFile("RaceVoteMore.wav");
    // The page offset is left alone, so the voter hears the same page again and not the first one.
    QueueRacePrompts();
    return false;
}

void CAudioBallot::ClearRaceChoices() {
    if (m_currentRace < 0)
        return;
    AudioRace& race = m_races[m_currentRace];
    for (AudioCandidate& candidate : race.candidates)
        candidate.chosen = 0;
    race.choiceCount = 0;
}

void CAudioBallot::PropagateLinkedRaces() {
    // Links hold only between races of the same group, and the race being left is always the
    // source. The current race must be valid; LeaveRace checks that.
    const AudioRace& left = m_races[m_currentRace];
    for (AudioRace& other : m_races) {
        if (&other == &left || other.group != left.group)
            continue;
        if (left.kind == 8 && other.kind == 9) {
            if (left.HasChoices()) {
                other.active = 1;
            } else if (other.active) {
                // Withdrawing the choices of the kind 8 race closes its kind 9 race again and
                // removes its marks, which would otherwise still be recorded.
                other.active = 0;
                for (AudioCandidate& candidate : other.candidates)
                    candidate.chosen = 0;
                other.choiceCount = 0;
            }
        } else if (left.kind == 16 && other.kind == 17) {
            // The copy is repeated each time the source is left, so later corrections reach the
            // target as well.
            MirrorRace(left, other);
        } else if (left.kind == 5 && other.kind == 6 && left.HasChoices() && !other.HasChoices()) {
            // The party choice fills only an empty race, so marks already made there are not
            // overwritten.
            TakePartyChoices(left, other);
        }
    }
}

void CAudioBallot::MirrorRace(const AudioRace& source, AudioRace& target) {
    // Candidates are paired by index, and the count is rebuilt from the copied marks. Target
    // candidates beyond the end of the source are cleared: with two in the source, the target's
    // third gets 0.
    target.choiceCount = 0;
    for (std::size_t i = 0; i < target.candidates.size(); ++i) {
        target.candidates[i].chosen = i < source.candidates.size() ? source.candidates[i].chosen : 0;
        target.choiceCount += target.candidates[i].chosen;
    }
}

// As the screen's party selector does: the candidates whose parties contain
// the party of the chosen candidate, unless they are more than the race
// allows; then the race is left to the voter.
void CAudioBallot::TakePartyChoices(const AudioRace& source, AudioRace& target) {
    // The first chosen candidate alone decides the party.
    std::int32_t party = 0;
    for (const AudioCandidate& candidate : source.candidates) {
        if (candidate.chosen) {
            party = candidate.party;
            break;
        }
    }
    int matches = 0;
    for (const AudioCandidate& candidate : target.candidates)
        for (std::int32_t p : candidate.parties)
            if (p == party) {
                ++matches;
                // Leaving the inner loop counts a candidate once even if the party is listed twice
                // for it.
                break;
            }
    // All or nothing: with voteFor 2, two matches are both marked, while three leave the race
    // untouched.
    if (matches == 0 || matches > target.voteFor)
        return;
    for (AudioCandidate& candidate : target.candidates) {
        for (std::int32_t p : candidate.parties)
            if (p == party) {
                candidate.chosen = 1;
                break;
            }
    }
    // The match count can stand as the choice count because the caller passes only a race without
    // choices.
    target.choiceCount = matches;
}

// ---- the queue -----------------------------------------------------------

void CAudioBallot::QueueRacePrompts() {
    // The key numbers start again at 1 on each page. With nine candidates the first page offers
    // keys 1 to 7 and then MoreCandidates.wav; at offset 7, keys 1 and 2 stand for indexes 7 and
    // 8.
    const AudioRace& race = m_races[m_currentRace];
    QueueClip(race.clip);
    const int count = static_cast<int>(race.candidates.size());
    for (int n = 1; m_pageOffset + n - 1 < count; ++n) {
        QueueWaveFile("Press" + std::to_string(n) + ".wav");
        QueueWaveFile("ToVoteFor.wav");
        QueueClip(race.candidates[m_pageOffset + n - 1].clip);
        if (n == kPageSize) {
            QueueWaveFile("MoreCandidates.wav");
            break;
        }
    }
    QueueWaveFile("RaceInstructions.wav");
}

void CAudioBallot::QueueRaceReview() {
    const AudioRace& race = m_races[m_currentRace];
    QueueClip(race.clip);
    QueueWaveFile(race.HasChoices() ? "RaceVoted.wav" : "RaceNotVoted.wav");
    for (const AudioCandidate& candidate : race.candidates)
        if (candidate.chosen)
            QueueClip(candidate.clip);
    QueueWaveFile("RaceReview.wav");
}

void CAudioBallot::QueueWaveFile(const std::string& name) {
    QueuedClip entry;
    // The folder and the name are joined as they are, so the folder has to end with its separator.
    std::ifstream in(m_mainFolder + name, std::ios::binary);
    if (in)
        entry.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    // A file that cannot be read is queued all the same; the failure is reported when PlayNext
    // reaches it, not here.
    entry.unreadable = !in.is_open() || in.bad();
    m_queue.push_back(std::move(entry));
}

void CAudioBallot::QueueClip(const std::vector<std::uint8_t>& clip) {
    m_queue.push_back({clip, false});
}

void CAudioBallot::ClearQueue() {
    m_queue.clear();
    m_queuePosition = 0;
}

int CAudioBallot::Play() {
    if (PlayNext(false))
        return 1;
    // After a failure the pending event must not run, so this returns before the end of the queue
    // is handled.
    if (m_failed)
        return 0;
    // Nothing playable was left: the queue has been heard.
    return OnEvent(0);
}

bool CAudioBallot::PlayNext(bool wait) {
    StopAudio();
    while (m_queuePosition < m_queue.size()) {
        // The position moves on before playing, so the next call continues with the following
        // clip.
        const QueuedClip& entry = m_queue[m_queuePosition++];
        if (entry.unreadable) {
            ReportFailure("Error playing audio.", true);
            return false;
        }
        // A race or candidate without a recording is passed over in silence, unlike an unreadable
        // file, which ends the vote.
        if (entry.bytes.size() < 2)
            continue;  // no clip in the database
        try {
            m_player.Play(entry.bytes, wait);
            return true;
        } catch (const CSoundException& e) {
            ReportFailure(e.GetCause() == CSoundException::openFailed ? "Error openning audio device."
                                                                       : "Error playing audio.",
                          true);
            return false;
        }
    }
    return false;
}

void CAudioBallot::StopAudio() {
    m_player.Stop();
}

void CAudioBallot::OnPlayFailure() {
    ReportFailure("Error playing audio.", true);
}

void CAudioBallot::ChangeVolume(int key) {
    std::uint32_t volume = 0;
    if (!WaveOutGetVolume(&volume))
        return;
    // The low 16 bits hold the left channel's level; it is changed and written back to both
    // channels.
    std::uint32_t level = volume & 0xFFFF;
    // The limits keep the level within 16 bits and above 0. At most 61438 + 4096 = 65534 is
    // reached going up, and 4097 - 4096 = 1 going down.
    if (key == '#' && level < 0xEFFF)
        level += 4096;
    else if (key == '*' && level > 4096)
        level -= 4096;
    WaveOutSetVolume(level | level << 16);
}

void CAudioBallot::ReportFailure(const std::string& text, bool audit) {
    // Set first, so that events arriving while the failure is being reported are ignored by
    // OnEvent.
    m_failed = true;
    StopAudio();
    if (audit && m_document)
        m_document->WriteAudit(text);
    m_host.ReportFatalError(text);
}

// ---- recording -------------------------------------------------------------

bool CAudioBallot::RecordBallot() {
    try {
        StoreBallot();
        // StoreBallot can also return normally after a failure it has already reported, so the
        // flag decides whether VoteRecorded.wav is played.
        return !m_failed;
    } catch (const CException& e) {
        ReportFailure("Error recording ballot: " + CaughtErrorText(e), true);
    } catch (...) {
        ReportFailure("Unknown error recording ballot.", true);
    }
    return false;
}

void CAudioBallot::StoreBallot() {
    if (!m_document || !m_document->GetResultsFile())
        ThrowInternalError();
    // Hidden copies take their source's marks, as the screen does before it records.
    for (const AudioRace& source : m_races)
        if (source.kind == 16)
            for (AudioRace& target : m_races)
                if (target.kind == 17 && target.group == source.group)
                    MirrorRace(source, target);

    CBallotRecord ballot;
    ballot.Init(m_voter.ballotId, m_voter.level1, m_voter.level2, m_voter.level3, 0,
                m_voter.challenged ? CBallotRecord::kNotCounted | CBallotRecord::kChallenged : 0, m_voter.idNumber,
                m_voter.challenged ? m_voter.registrationText : std::string());
    for (const AudioRace& race : m_races) {
        // Each race contributes one bit per position, whether it is active or not and with skipped
        // considerations left false, so the number of bits does not depend on how the voter chose.
        std::vector<bool> bits(static_cast<std::size_t>(race.positions), false);
        for (const AudioCandidate& candidate : race.candidates)
            if (candidate.chosen)
                bits.at(static_cast<std::size_t>(candidate.position)) = true;
        for (bool bit : bits)
            ballot.AppendVoteBit(bit);
    }

    const int status = m_document->GetPollStatus();
    // While votes are being counted, the card is disabled before the ballot is stored; if that
    // fails, nothing is recorded. Before the election the ballot is stored without touching the
    // card, and any other status throws before anything is written.
    if (status == kPollStatusCounting) {
        if (CardCalls().DisableCard(m_host.CardReader(), static_cast<std::int32_t>(CardAccessCode())) != 0) {
            ReportFailure("Error disabling passlet. ", false);
            return;
        }
    } else if (status != kPollStatusPreElection) {
        throw CAPPException("The polls are not open.");
    }
    m_document->GetResultsFile()->AppendBallot(ballot);
    // A counter that cannot move has reported itself: the ballot is stored,
    // but the vote ends on the error screen and is not announced.
    if (!m_host.IncrementProtectedCounter()) {
        m_failed = true;
        StopAudio();
    }
    m_host.SetBallotCancelled(false);
}
