/*
 * Loads one sample's description and answers questions about it by scanning the model in the
 * description's order. Look-ups that go through Contest throw for an unknown issue id, while those
 * for ballots, boundaries, names and languages report a miss with 0, -1 or an empty result. The
 * contest references and choice pointers handed out lead into m_model, so they must not outlive
 * this object.
 */
#include "SampleElection.h"

#include <filesystem>
#include <stdexcept>

#include "Description.h"
#include "TestSupport.h"

namespace day {

namespace {

// Contest types of the description, as the download numbers them.
enum ContestType { kStraightParty = 3, kControlling = 5, kControlled = 6, kTicket = 8, kTicketMate = 9 };

}  // namespace

SampleElection::SampleElection(const std::string& name) : m_name(name) {
    // Checked before loading, so that a wrong name is reported with the full path that was tried.
    const std::filesystem::path path = testsupport::SourcePath("tools/elections/" + name + ".json");
    if (!std::filesystem::exists(path))
        throw std::runtime_error("the sample election " + path.string() + " is not in the tree");
    m_model = electiongen::LoadDescription(path.string());
    // The host the programs upload to is the simulator on this machine.
    m_model.header.serverIp = "127.0.0.1";
}

const electiongen::Contest& SampleElection::Contest(int issueId) const {
    for (const electiongen::Contest& contest : m_model.contests) {
        if (contest.issueId == issueId)
            return contest;
    }
    throw std::runtime_error("no contest " + std::to_string(issueId) + " in " + m_name);
}

// A position in this list is the place that DayCount looks marks up by, so the order must stay
// that of the description. With choices A, write-in, B, the slot is skipped and B is at place 1,
// not 2.
std::vector<const electiongen::Choice*> SampleElection::Choices(int issueId) const {
    std::vector<const electiongen::Choice*> choices;
    for (const electiongen::Choice& choice : Contest(issueId).choices) {
        if (choice.writeIn != 1)
            choices.push_back(&choice);
    }
    return choices;
}

// The scan does not stop at a match, so if several choices were write-in slots the last would be
// returned.
const electiongen::Choice* SampleElection::WriteInChoice(int issueId) const {
    const electiongen::Choice* slot = nullptr;
    for (const electiongen::Choice& choice : Contest(issueId).choices) {
        if (choice.writeIn == 1)
            slot = &choice;
    }
    return slot;
}

// An unknown ballot gives an empty list, and DayCount::Cast then counts the ballot but no
// contests.
std::vector<int> SampleElection::ContestsOf(int ballotId) const {
    std::vector<int> contests;
    for (const electiongen::Ballot& ballot : m_model.ballots) {
        if (ballot.ballotId == ballotId) {
            for (const electiongen::BallotIssue& issue : ballot.issues)
                contests.push_back(issue.issueId);
        }
    }
    return contests;
}

// Party -1 stands for a card that names no party and matches every boundary of the precinct; other
// values, 0 included, must match exactly. With (501, party 1) listed before (501, party 2), party
// 2 gives the second one's ballot and -1 the first's.
int SampleElection::BallotFor(int level2, int party) const {
    for (const electiongen::BallotBoundary& boundary : m_model.ballotBoundaries) {
        if (boundary.level2Id == level2 && (party == -1 || boundary.party == party))
            return boundary.ballotId;
    }
    return 0;
}

// The type decides first. For the remaining types ticketOrMarker does: 1 makes the contest
// ordinary, and anything else makes it follow the party selector.
int SampleElection::RuleKind(int issueId) const {
    const electiongen::Contest& contest = Contest(issueId);
    switch (contest.type) {
    case kStraightParty: return 1;
    case kControlling: return 3;
    case kControlled: return 4;
    case kTicket: return 5;
    case kTicketMate: return 6;
    default: return contest.ticketOrMarker == 1 ? 0 : 2;
    }
}

// A selector, controlling or ticket contest heads its own group, so its ticket is its own id, and
// the contests tied to it give that id through linkedTicket. For other types ticketOrMarker is
// either the marker 1, meaning no ticket, or the ticket itself: 11 gives 11, while 1 gives 0.
int SampleElection::TicketOf(int issueId) const {
    const electiongen::Contest& contest = Contest(issueId);
    switch (contest.type) {
    case kStraightParty:
    case kControlling:
    case kTicket: return contest.issueId;
    case kControlled:
    case kTicketMate: return contest.linkedTicket;
    default: return contest.ticketOrMarker == 1 ? 0 : contest.ticketOrMarker;
    }
}

// The reverse of Level2Ids: the first district that lists the precinct wins, and -1 means that
// none does.
int SampleElection::Level1Of(int level2) const {
    for (const electiongen::BoundaryNode& node : m_model.boundaryTree) {
        for (const electiongen::BoundaryLeaf& district : node.leaves) {
            for (int id : district.level2Ids) {
                if (id == level2)
                    return district.entry.id;
            }
        }
    }
    return -1;
}

std::string SampleElection::Level1Name(int level1) const {
    for (const electiongen::BoundaryNode& node : m_model.boundaryTree) {
        for (const electiongen::BoundaryLeaf& district : node.leaves) {
            if (district.entry.id == level1)
                return district.entry.name;
        }
    }
    return {};
}

std::string SampleElection::Level2Name(int level2) const {
    for (const electiongen::Entry& precinct : m_model.precincts) {
        if (precinct.id == level2)
            return precinct.name;
    }
    return {};
}

std::string SampleElection::PartyName(int party) const {
    for (const electiongen::VoterGroup& group : m_model.voterGroups) {
        if (group.entry.id == party)
            return group.entry.name;
    }
    return {};
}

std::vector<int> SampleElection::Level1Ids() const {
    std::vector<int> ids;
    for (const electiongen::BoundaryNode& node : m_model.boundaryTree) {
        for (const electiongen::BoundaryLeaf& district : node.leaves)
            ids.push_back(district.entry.id);
    }
    return ids;
}

// The result is empty both for an unknown district and for one without precincts, so a caller that
// must tell them apart has to check Level1Ids.
std::vector<int> SampleElection::Level2Ids(int level1) const {
    for (const electiongen::BoundaryNode& node : m_model.boundaryTree) {
        for (const electiongen::BoundaryLeaf& district : node.leaves) {
            if (district.entry.id == level1)
                return district.level2Ids;
        }
    }
    return {};
}

std::vector<int> SampleElection::PartyIds() const {
    std::vector<int> ids;
    for (const electiongen::VoterGroup& group : m_model.voterGroups)
        ids.push_back(group.entry.id);
    return ids;
}

// The code must match exactly, case included; -1 means the sample lacks the language.
int SampleElection::LanguageId(const std::string& code) const {
    for (const electiongen::Language& language : m_model.languages) {
        if (language.code == code)
            return language.id;
    }
    return -1;
}

}  // namespace day
