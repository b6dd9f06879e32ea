#pragma once
// The totals of one upload entry, counted in flat arrays: per Level2ID of
// the entry, one counter per ballot style, four per issue (times counted,
// blank, overvotes, undervotes) and one per candidate (every CandidateId of
// the election's issues and write-in candidates, numbered once). Written into
// the entry's maps in the order each key was first counted, so that the maps
// list their entries as if every ballot had been counted into them directly.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "election/BallotChoices.h"
#include "election/BallotStyleLayouts.h"
#include "election/Id.h"
#include "reporting/transfer/UploadEntry.h"

class CUploadTally {
public:
    // Numbers the candidates of layouts; the layouts must stay as they are
    // while the tally is in use.
    void Prepare(const CBallotStyleLayouts& layouts);
    // Forgets every count.
    void Clear();

    // Adds a counted ballot, read as choices against its style's layout.
    void Add(const CBallotStyleLayouts& layouts, const CBallotRecord& ballot, const CBallotStyleLayout& layout,
             const CBallotChoices& choices);

    // Adds the counts to the entry's maps, keyed (downloadKey, Level2ID, id).
    void WriteInto(CUploadEntry& entry, CId downloadKey) const;

private:
    struct Counts {  // one Level2ID's
        std::int32_t Level2ID = 0;
        std::vector<std::int32_t> ballotsCast;  // by ballot style
        std::vector<CIssueTally> issues;        // by issue
        std::vector<std::int32_t> votes;        // by candidate
    };
    // (Level2ID's counts, index) in the order first counted.
    using Order = std::vector<std::pair<std::uint32_t, std::uint32_t>>;

    Counts& CountsFor(std::int32_t level2Id, const CBallotStyleLayouts& layouts);
    void Vote(std::uint32_t level2, Counts& counts, std::uint32_t candidate) {
        if (counts.votes[candidate]++ == 0)
            m_voteOrder.emplace_back(level2, candidate);
    }

    std::vector<std::int32_t> m_styleIds;                        // BallotID by ballot style
    std::vector<std::int32_t> m_issueIds;                        // IssueID by issue
    std::vector<std::int32_t> m_candidateIds;                    // by candidate number
    std::vector<std::vector<std::uint32_t>> m_issueCandidates;   // by issue: its choices' candidate numbers
    std::vector<std::uint32_t> m_writeInCandidate;               // by issue: its write-in candidate's number
    std::vector<Counts> m_counts;
    std::unordered_map<std::int32_t, std::uint32_t> m_level2Index;
    std::uint32_t m_lastLevel2 = UINT32_MAX;
    Order m_ballotsCastOrder, m_issueOrder, m_voteOrder;
};
