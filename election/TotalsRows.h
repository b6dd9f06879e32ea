#pragma once
// The rows of the totals tables that a terminal's results accumulation
// rewrites, as they stand: each row's rowid, key and counters, read with one
// pass over each table ([Total Undervotes], [Total Votes], [Ballots Cast]).
// The run compares them with its counts in memory and writes only the rows
// whose counters change.
//
// A pass hands every row to a function of ours in one statement: reading the
// columns one call at a time would take longer than the pass itself. The
// data version of the connection is noted first, so that a writer holding
// the rows can tell whether another connection has changed the tables since.

#include <cstdint>
#include <optional>
#include <vector>

#include "election/Id.h"

class CDaoDatabase;

class CTotalsRows {
public:
    // A key column's id; unset for an empty value or one outside 32 bits, which
    // no count is kept under.
    using KeyId = std::optional<std::int32_t>;
    // A stored counter; unset when it is not a number (an empty value always
    // differs from a count).
    using Counter = std::optional<double>;

    struct IssueRow {  // [Total Undervotes]
        std::int64_t rowid = 0;
        KeyId level1, level2, level3, issue;
        Counter under, over, blank;
    };
    struct VotesRow {  // [Total Votes]
        std::int64_t rowid = 0;
        KeyId level1, level2, level3, issue, consideration;
        Counter votes;
    };
    struct CastRow {  // [Ballots Cast]
        std::int64_t rowid = 0;
        KeyId level1, level2, level3, ballot;
        Counter cast;
    };

    // Reads the three tables, in rowid order.
    static CTotalsRows Read(CDaoDatabase& database);

    // Whether the rows still stand: no other connection has written to the
    // database since they were read. Asked inside a transaction, the answer
    // holds until it ends.
    bool IsCurrent(CDaoDatabase& database) const;

    const std::vector<IssueRow>& Issues() const { return m_issues; }
    const std::vector<VotesRow>& Votes() const { return m_votes; }
    const std::vector<CastRow>& Cast() const { return m_cast; }

    // Whether a stored counter differs from a count, as "IS NOT" compares them.
    static bool Differs(const Counter& stored, long count) { return !stored || *stored != static_cast<double>(count); }
    // The boundary of a row whose level ids are all set.
    static bool KeyOf(const KeyId& level1, const KeyId& level2, const KeyId& level3, CBoundaryKey& key);

private:
    static std::int64_t DataVersion(CDaoDatabase& database);

    std::int64_t m_dataVersion = 0;  // the connection's when the rows were read
    std::vector<IssueRow> m_issues;
    std::vector<VotesRow> m_votes;
    std::vector<CastRow> m_cast;
};
