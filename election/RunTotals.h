#pragma once
// The counts of one results accumulation run, kept in flat arrays: one block
// of counters per boundary and ballot style, laid out as the style's
// CBallotStyleLayout (ballots cast; per issue place blanks, undervotes and
// overvotes; per choice votes), and per boundary its write-ins in ballot
// order. A ballot is one look-up of its block and a run along its layout.
//
// The totals tables' rows find their counts here by their keys. The rows
// found are noted (how many rows carry each count, and where each issue's
// write-ins went in), so that the sums the summary queries would now read
// from the tables come from here without reading them back.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "election/BallotChoices.h"
#include "election/BallotStyleLayouts.h"
#include "election/Id.h"
#include "election/ResultsData.h"
#include "election/TotalsSummary.h"

class CRunTotals {
public:
    // The counts of one row of [Total Undervotes].
    struct IssueCounts {
        int under = 0, over = 0, blank = 0;
    };
    // A boundary's write-in: one row of [WriteIn].
    struct WriteIn {
        std::int32_t IssueID = 0;
        std::int32_t BallotID = 0;
        std::string text;
    };

    void Clear();

    // Adds a counted ballot, read as choices against its style's layout.
    // Every call takes the layouts the run counts with.
    void Add(const CBallotStyleLayouts& layouts, const CBallotRecord& ballot, const CBallotStyleLayout& layout,
             const CBallotChoices& choices);

    // The run's counts for a row's key; false when the run has none. With
    // note, the row is noted as carrying them.
    bool IssueRow(const CBallotStyleLayouts& layouts, const CBoundaryKey& key, std::int32_t issueId, IssueCounts& counts,
                  bool note);
    bool VotesRow(const CBallotStyleLayouts& layouts, const CBoundaryKey& key, std::int32_t issueId,
                  std::int32_t considerationId, int& votes, bool note);
    bool BallotsCastRow(const CBallotStyleLayouts& layouts, const CBoundaryKey& key, std::int32_t ballotId, int& cast,
                        bool note);
    // Notes every count as carried by one row (the check-in station adds a
    // row for each).
    void NoteOneRowEach();

    // Whether a boundary's issue has write-ins, and the write-ins of a
    // boundary's issue in ballot order.
    bool HasWriteIns(const CBoundaryKey& key, std::int32_t issueId) const;
    std::vector<const WriteIn*> WriteInsOf(const CBoundaryKey& key, std::int32_t issueId) const;
    // Notes that a boundary's issue's write-ins went into [WriteIn], in the
    // order they went.
    void NoteWriteInsWritten(const CBoundaryKey& key, std::int32_t issueId);

    // The sums the summary queries give for levels over the rows noted.
    CTotalsSummary Summary(const CBallotStyleLayouts& layouts, const CReportLevels& levels) const;

    // The counts as the results model's maps hold them, each map filled in
    // the order its entries were first counted.
    CTotalsKeyMap ToTotalsMap(const CBallotStyleLayouts& layouts) const;

private:
    struct Place {  // an issue's place on a ballot style
        int under = 0, over = 0, blank = 0;
        int rows = 0;  // [Total Undervotes] rows carrying it
    };
    struct Choice {
        int votes = 0;
        int rows = 0;                // [Total Votes] rows carrying it
        std::uint32_t firstVote = 0;  // when it got its first vote (0: none)
    };
    struct Block {  // one boundary and ballot style
        std::uint32_t ballot = 0;  // the style's layout index
        int cast = 0;
        int castRows = 0;
        std::vector<Place> places;
        std::vector<Choice> choices;
    };
    struct Boundary {
        CBoundaryKey key;
        std::vector<std::uint32_t> blocks;  // in the order of their first ballots
        std::vector<WriteIn> writeIns;      // in ballot order
    };
    struct KeyHash {
        std::size_t operator()(const CBoundaryKey& key) const;
    };
    // The places of one boundary's issue: (block, place on its ballot).
    struct IssuePlaces {
        std::uint32_t boundary = UINT32_MAX;
        std::int32_t issueId = 0;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> places;
    };

    Boundary& BoundaryFor(const CBoundaryKey& key);
    Block& BlockFor(Boundary& boundary, const CBallotStyleLayouts& layouts, const CBallotStyleLayout& layout);
    const Boundary* FindBoundary(const CBoundaryKey& key) const;
    const IssuePlaces& PlacesOf(const CBallotStyleLayouts& layouts, const CBoundaryKey& key, std::int32_t issueId);

    std::vector<Boundary> m_boundaries;  // in the order of their first ballots
    std::vector<Block> m_blocks;
    std::unordered_map<CBoundaryKey, std::uint32_t, KeyHash> m_boundaryIndex;
    mutable std::uint32_t m_lastBoundary = UINT32_MAX;
    IssuePlaces m_lastPlaces;
    std::uint32_t m_votesCounted = 0;
    std::vector<std::pair<CBoundaryKey, std::int32_t>> m_writeInsWritten;
};
