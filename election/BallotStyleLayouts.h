#pragma once
// The election's ballot styles numbered for counting, built once per run from
// the two maps the results accumulation loads ([Ballot Issues] and the issue
// information). A count keeps its totals in flat arrays laid out as these
// layouts say, instead of looking every vote up in maps of maps.
//
// For each ballot style: its issues in ballot order (indexes into the issue
// list), where each issue's choices start among the ballot's choices (one
// counter per choice, in ConsiderationID order), and where each issue's
// vote-bit positions start in the upload's layout of choices followed by the
// issue's write-in places. An IssueID that the issue information lacks
// stands for an issue without choices or write-in places.
//
// Self-contained: it copies what it needs from the maps, so a copy of it
// (and of the accumulator that holds it) stands on its own.

#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

#include "election/ResultsData.h"

// One issue as counting needs it.
struct CCountedIssue {
    std::int32_t IssueID = 0;
    int MaxSelections = 0;
    std::int32_t WriteInCandidate = 0;  // -1: no write-ins
    std::vector<std::int32_t> considerations;  // ConsiderationIDs, in the order of the issue information
    std::vector<std::int32_t> candidates;      // their CandidateIds

    std::size_t ChoiceCount() const { return considerations.size(); }
    // An issue with a write-in candidate has MaxSelections write-in places.
    int WriteInPlaces() const { return WriteInCandidate != -1 && MaxSelections > 0 ? MaxSelections : 0; }
    // Its vote-bit positions: its choices, then its write-in places.
    std::size_t Positions() const { return ChoiceCount() + static_cast<std::size_t>(WriteInPlaces()); }
    // The position of a ConsiderationID in the choice list; -1 when absent.
    int ChoiceOf(std::int32_t considerationId) const;
};

struct CBallotStyleLayout {
    std::int32_t BallotID = 0;
    std::vector<std::uint32_t> issues;         // in ballot order: indexes into the layouts' issues
    std::vector<std::uint32_t> choiceStart;    // per issue on the ballot: its first choice
    std::vector<int> maxSelections;            // per issue on the ballot
    std::uint32_t choiceCount = 0;             // the ballot's choices
    std::vector<std::uint32_t> positionStart;  // per issue on the ballot: its first vote-bit position
    std::uint32_t positionCount = 0;           // the ballot's vote-bit positions
    // (IssueID, place on the ballot), ordered, for finding an issue's places.
    std::vector<std::pair<std::int32_t, std::uint32_t>> byIssue;

    // The choices of the issue at place i.
    std::uint32_t ChoicesAt(std::size_t i) const {
        return (i + 1 < choiceStart.size() ? choiceStart[i + 1] : choiceCount) - choiceStart[i];
    }
    // The places on the ballot of an IssueID (an issue may be listed twice).
    std::pair<const std::pair<std::int32_t, std::uint32_t>*, const std::pair<std::int32_t, std::uint32_t>*>
    PlacesOf(std::int32_t issueId) const;
};

class CBallotStyleLayouts {
public:
    // Numbers the ballot styles of ballots and the issues of issueInfo.
    void Build(const CBallotIssuesMap& ballots, const CIssueInfoMap& issueInfo);

    // The layout of a BallotID; null when the election has no such style.
    const CBallotStyleLayout* Find(std::int32_t ballotId) const;
    const CCountedIssue& Issue(std::uint32_t index) const { return m_issues[index]; }
    std::size_t IssueCount() const { return m_issues.size(); }
    std::size_t BallotCount() const { return m_ballots.size(); }
    std::uint32_t IndexOf(const CBallotStyleLayout& layout) const {
        return static_cast<std::uint32_t>(&layout - m_ballots.data());
    }
    const CBallotStyleLayout& Ballot(std::uint32_t index) const { return m_ballots[index]; }

private:
    static constexpr std::uint32_t kNone = UINT32_MAX;
    std::uint32_t IssueIndex(std::int32_t issueId);

    std::vector<CCountedIssue> m_issues;
    std::vector<CBallotStyleLayout> m_ballots;
    std::unordered_map<std::int32_t, std::uint32_t> m_issueIndex;
    std::unordered_map<std::int32_t, std::uint32_t> m_ballotIndex;
    // Ballots of one style mostly come one after another.
    mutable std::uint32_t m_last = kNone;
};
