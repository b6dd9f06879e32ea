/*
 * Flattens maps of ballots and issues into numbered lists with running offsets, so that counting
 * can use plain array indexes. Build numbers the known issues first, then lays out each ballot
 * against those numbers; IssueIndex adds an empty issue for an unknown id. Find and PlacesOf
 * search the finished lists, and the pointers they return hold until the next Build.
 */
#include "election/BallotStyleLayouts.h"

#include <algorithm>

// A linear search; if an id is listed twice, the first position is returned.
int CCountedIssue::ChoiceOf(std::int32_t considerationId) const {
    for (std::size_t c = 0; c < considerations.size(); ++c) {
        if (considerations[c] == considerationId)
            return static_cast<int>(c);
    }
    return -1;
}

std::pair<const std::pair<std::int32_t, std::uint32_t>*, const std::pair<std::int32_t, std::uint32_t>*>
CBallotStyleLayout::PlacesOf(std::int32_t issueId) const {
    // Place 0 is the smallest possible, so the search lands on the first pair of this issue. With
    // (5,0), (5,3), (9,1), asking for 5 returns the first two pairs as a half-open range. An
    // absent id gives an empty range, with both pointers equal.
    const auto first = std::lower_bound(byIssue.begin(), byIssue.end(), std::make_pair(issueId, std::uint32_t{0}));
    auto last = first;
    while (last != byIssue.end() && last->first == issueId)
        ++last;
    return {byIssue.data() + (first - byIssue.begin()), byIssue.data() + (last - byIssue.begin())};
}

std::uint32_t CBallotStyleLayouts::IssueIndex(std::int32_t issueId) {
    // The new number is the list's size before the append, which is the index the issue then gets.
    // A known id keeps its number.
    const auto [at, added] = m_issueIndex.try_emplace(issueId, static_cast<std::uint32_t>(m_issues.size()));
    if (added) {
        // An issue the information lacks: no choices, no write-in places.
        CCountedIssue issue;
        issue.IssueID = issueId;
        m_issues.push_back(issue);
    }
    return at->second;
}

void CBallotStyleLayouts::Build(const CBallotIssuesMap& ballots, const CIssueInfoMap& issueInfo) {
    m_issues.clear();
    m_ballots.clear();
    m_issueIndex.clear();
    m_ballotIndex.clear();
    // An index remembered from the previous build could lie past the end of the new list.
    m_last = kNone;
    for (const auto& [id, info] : issueInfo) {
        m_issueIndex[id.GetValue()] = static_cast<std::uint32_t>(m_issues.size());
        CCountedIssue issue;
        issue.IssueID = id.GetValue();
        issue.MaxSelections = info.MaxSelections;
        issue.WriteInCandidate = info.WriteInCandidate;
        for (int c = 0; c < info.Candidates.GetSize(); ++c) {
            issue.considerations.push_back(info.Candidates[c].ConsiderationID);
            issue.candidates.push_back(info.Candidates[c].CandidateId);
        }
        m_issues.push_back(std::move(issue));
    }
    for (const auto& [id, ballot] : ballots) {
        CBallotStyleLayout layout;
        layout.BallotID = id.GetValue();
        for (int i = 0; i < ballot.Issues.GetSize(); ++i) {
            const std::uint32_t index = IssueIndex(ballot.Issues[i].IssueID);
            // Taken after IssueIndex, which may append to m_issues and so move its elements.
            const CCountedIssue& issue = m_issues[index];
            layout.byIssue.emplace_back(issue.IssueID, static_cast<std::uint32_t>(layout.issues.size()));
            layout.issues.push_back(index);
            // Offsets are stored before the totals grow. If the first issue has 3 choices and 2
            // write-in places and the second has 2 choices, choiceStart is 0, 3 and positionStart
            // is 0, 5, with totals of 5 and 7.
            layout.choiceStart.push_back(layout.choiceCount);
            layout.maxSelections.push_back(issue.MaxSelections);
            layout.choiceCount += static_cast<std::uint32_t>(issue.ChoiceCount());
            layout.positionStart.push_back(layout.positionCount);
            layout.positionCount += static_cast<std::uint32_t>(issue.Positions());
        }
        // PlacesOf relies on this order for its binary search, and it puts the places of a
        // repeated issue side by side.
        std::sort(layout.byIssue.begin(), layout.byIssue.end());
        m_ballotIndex[layout.BallotID] = static_cast<std::uint32_t>(m_ballots.size());
        m_ballots.push_back(std::move(layout));
    }
}

// Tries the last style found before the hash lookup. Though const, it writes m_last, so threads
// sharing one object need their own locking. An unknown id leaves m_last unchanged.
const CBallotStyleLayout* CBallotStyleLayouts::Find(std::int32_t ballotId) const {
    if (m_last != kNone && m_ballots[m_last].BallotID == ballotId)
        return &m_ballots[m_last];
    const auto found = m_ballotIndex.find(ballotId);
    if (found == m_ballotIndex.end())
        return nullptr;
    m_last = found->second;
    return &m_ballots[m_last];
}
