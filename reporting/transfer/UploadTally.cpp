/*
 * Counts ballots in vectors indexed by small running numbers and turns the numbers back into ids
 * when the totals are written out. Prepare comes first, since it assigns the numbers that size the
 * vectors, and Add has to be given the same layouts. WriteInto leaves the counts standing, so
 * Clear is needed before the next entry is counted.
 */
#include "reporting/transfer/UploadTally.h"

// A candidate id gets one number however many issues list it: issues with candidates 70, 71 and
// 71, 90 are numbered 0, 1 and 1, 2, and m_candidateIds becomes 70, 71, 90.
void CUploadTally::Prepare(const CBallotStyleLayouts& layouts) {
    std::unordered_map<std::int32_t, std::uint32_t> numbers;
    m_candidateIds.clear();
    auto number = [&](std::int32_t candidateId) {
        // The number offered is the index the id will take in m_candidateIds; for a known id
        // try_emplace keeps the old number.
        const auto [at, added] = numbers.try_emplace(candidateId, static_cast<std::uint32_t>(m_candidateIds.size()));
        if (added)
            m_candidateIds.push_back(candidateId);
        return at->second;
    };
    m_styleIds.clear();
    for (std::uint32_t b = 0; b < layouts.BallotCount(); ++b)
        m_styleIds.push_back(layouts.Ballot(b).BallotID);
    m_issueIds.clear();
    m_issueCandidates.assign(layouts.IssueCount(), {});
    m_writeInCandidate.assign(layouts.IssueCount(), UINT32_MAX);  // an issue without write-in places has none
    for (std::uint32_t i = 0; i < layouts.IssueCount(); ++i) {
        const CCountedIssue& issue = layouts.Issue(i);
        m_issueIds.push_back(issue.IssueID);
        for (std::int32_t candidateId : issue.candidates)
            m_issueCandidates[i].push_back(number(candidateId));
        if (issue.WriteInPlaces() > 0)
            m_writeInCandidate[i] = number(issue.WriteInCandidate);
    }
    // Counts made under the former numbering no longer fit.
    Clear();
}

// Keeps the numbering of Prepare. m_lastLevel2 has to be reset along with m_counts, since it is an
// index into it.
void CUploadTally::Clear() {
    m_counts.clear();
    m_level2Index.clear();
    m_lastLevel2 = UINT32_MAX;
    m_ballotsCastOrder.clear();
    m_issueOrder.clear();
    m_voteOrder.clear();
}

// Consecutive ballots with the same Level2ID skip the map lookup. The returned reference holds
// until a further Level2ID is added, which may move the elements of m_counts.
CUploadTally::Counts& CUploadTally::CountsFor(std::int32_t level2Id, const CBallotStyleLayouts& layouts) {
    if (m_lastLevel2 != UINT32_MAX && m_counts[m_lastLevel2].Level2ID == level2Id)
        return m_counts[m_lastLevel2];
    const auto [at, added] = m_level2Index.try_emplace(level2Id, static_cast<std::uint32_t>(m_counts.size()));
    if (added) {
        Counts& counts = m_counts.emplace_back();
        counts.Level2ID = level2Id;
        counts.ballotsCast.assign(layouts.BallotCount(), 0);
        counts.issues.assign(layouts.IssueCount(), CIssueTally{});
        counts.votes.assign(m_candidateIds.size(), 0);
    }
    m_lastLevel2 = at->second;
    return m_counts[m_lastLevel2];
}

void CUploadTally::Add(const CBallotStyleLayouts& layouts, const CBallotRecord& ballot, const CBallotStyleLayout& layout,
                       const CBallotChoices& choices) {
    Counts& counts = CountsFor(ballot.Level2ID, layouts);
    // Valid only after CountsFor, which sets it to the index of the counts it returns.
    const std::uint32_t level2 = m_lastLevel2;
    const std::uint32_t style = layouts.IndexOf(layout);
    if (counts.ballotsCast[style]++ == 0)
        m_ballotsCastOrder.emplace_back(level2, style);
    // Each map's keys are first counted in ballot order: the issues; the
    // marked candidates, then the write-in candidates.
    for (std::size_t i = 0; i < layout.issues.size(); ++i) {
        const std::uint32_t issue = layout.issues[i];
        CIssueTally& tally = counts.issues[issue];
        if (tally.timesCounted++ == 0)
            m_issueOrder.emplace_back(level2, issue);
        // An overvoted issue has been counted once above and adds its overvote, but no candidate
        // gets a vote from it.
        if (choices.Overvoted(i)) {
            ++tally.overvotes;
            continue;
        }
        // A blank issue adds to blank and leaves the undervotes alone.
        if (choices.Blank(i))
            ++tally.blank;
        else
            tally.undervotes += choices.Undervotes(i);
        const std::vector<std::uint32_t>& candidates = m_issueCandidates[issue];
        // A mark is a position among the issue's choices, so it goes through the issue's list to
        // reach the candidate number.
        for (std::uint32_t mark : choices.Marks(i))
            Vote(level2, counts, candidates[mark]);
    }
    // writeIn.issue is the issue's position on this ballot, hence the step through layout.issues.
    // Two write-ins of one issue give its write-in candidate two votes.
    for (const CBallotChoices::WriteIn& writeIn : choices.WriteIns()) {
        if (!choices.Overvoted(writeIn.issue))
            Vote(level2, counts, m_writeInCandidate[layout.issues[writeIn.issue]]);
    }
}

// Adds to what the entry already holds, so writing the same counts twice would double them.
void CUploadTally::WriteInto(CUploadEntry& entry, CId downloadKey) const {
    auto key = [&](std::uint32_t level2, std::int32_t id) {
        return CIdTriple(CIdPair(downloadKey, CId(m_counts[level2].Level2ID)), CId(id));
    };
    for (const auto& [level2, style] : m_ballotsCastOrder)
        entry.ballotsCast[key(level2, m_styleIds[style])] += m_counts[level2].ballotsCast[style];
    for (const auto& [level2, issue] : m_issueOrder) {
        const CIssueTally& from = m_counts[level2].issues[issue];
        CIssueTally& to = entry.issueTallies[key(level2, m_issueIds[issue])];
        to.timesCounted += from.timesCounted;
        to.blank += from.blank;
        to.overvotes += from.overvotes;
        to.undervotes += from.undervotes;
    }
    for (const auto& [level2, candidate] : m_voteOrder)
        entry.candidateVotes[key(level2, m_candidateIds[candidate])] += m_counts[level2].votes[candidate];
}
