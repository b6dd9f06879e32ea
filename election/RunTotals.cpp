/*
 * Counts each ballot once, into a block of counters for its boundary and ballot style, and answers
 * row look-ups and whole-run results from those blocks. Add finds the boundary and the block, then
 * walks the style's layout; the row methods reach the same counters by key. A look-up made with
 * note raises a row count beside the counter, and Summary multiplies by it, so the noting has to
 * be done before Summary is asked. ToTotalsMap ignores the row counts. Blocks hold indices into
 * the layouts, not the layouts themselves, so the same layouts must come with each call.
 */
#include "election/RunTotals.h"

#include <algorithm>
#include <tuple>

namespace {

// The summary queries take every level on its own.
bool SummaryCovers(const CReportLevels& levels, const CBoundaryKey& key) {
    // A level of -1 takes every boundary. Levels (-1, 5, -1) take each boundary whose Level2ID is
    // 5, whatever its Level1ID.
    return (levels.level1 == -1 || key.Level1ID == levels.level1) &&
           (levels.level2 == -1 || key.Level2ID == levels.level2) &&
           (levels.level3 == -1 || key.Level3ID == levels.level3);
}

// A write-in list takes Level2 only with Level1, and Level3 only with Level2.
bool WriteInListCovers(const CReportLevels& levels, const CBoundaryKey& key) {
    // With Level1 at -1 the lower levels are not looked at, so (-1, 5, -1) takes every boundary
    // here, unlike in SummaryCovers.
    if (levels.level1 == -1)
        return true;
    if (key.Level1ID != levels.level1)
        return false;
    if (levels.level2 == -1)
        return true;
    if (key.Level2ID != levels.level2)
        return false;
    return levels.level3 == -1 || key.Level3ID == levels.level3;
}

}  // namespace

std::size_t CRunTotals::KeyHash::operator()(const CBoundaryKey& key) const {
    // The cast to unsigned 32 bits keeps a negative id from filling the upper half of the hash
    // with ones.
    std::uint64_t h = static_cast<std::uint32_t>(key.Level1ID);
    h = h * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint32_t>(key.Level2ID);
    h = h * 0x9E3779B97F4A7C15ull ^ static_cast<std::uint32_t>(key.Level3ID);
    // Folds the high bits, where the multiplications leave most of the mixing, into the low ones.
    return static_cast<std::size_t>(h ^ (h >> 29));
}

void CRunTotals::Clear() {
    m_boundaries.clear();
    m_blocks.clear();
    m_boundaryIndex.clear();
    // Both remembered look-ups are indices into the arrays just emptied; left standing, the next
    // look-up would read past their ends.
    m_lastBoundary = UINT32_MAX;
    m_lastPlaces = IssuePlaces{};
    m_votesCounted = 0;
    m_writeInsWritten.clear();
}

// Finds or adds a boundary. The reference points into m_boundaries and holds only until another
// boundary is added.
CRunTotals::Boundary& CRunTotals::BoundaryFor(const CBoundaryKey& key) {
    // A run of ballots from one boundary is answered here without hashing.
    if (m_lastBoundary != UINT32_MAX && m_boundaries[m_lastBoundary].key == key)
        return m_boundaries[m_lastBoundary];
    // The size before the push is the index the new boundary will get: with 3 held, a new key maps
    // to 3. A known key keeps its index and nothing is added.
    const auto [at, added] = m_boundaryIndex.try_emplace(key, static_cast<std::uint32_t>(m_boundaries.size()));
    if (added)
        m_boundaries.push_back(Boundary{key, {}, {}});
    m_lastBoundary = at->second;
    return m_boundaries[m_lastBoundary];
}

// Looks up without adding. A hit moves m_lastBoundary even though the method is const; a miss
// leaves it at the boundary found before.
const CRunTotals::Boundary* CRunTotals::FindBoundary(const CBoundaryKey& key) const {
    if (m_lastBoundary != UINT32_MAX && m_boundaries[m_lastBoundary].key == key)
        return &m_boundaries[m_lastBoundary];
    const auto found = m_boundaryIndex.find(key);
    if (found == m_boundaryIndex.end())
        return nullptr;
    m_lastBoundary = found->second;
    return &m_boundaries[m_lastBoundary];
}

CRunTotals::Block& CRunTotals::BlockFor(Boundary& boundary, const CBallotStyleLayouts& layouts,
                                        const CBallotStyleLayout& layout) {
    // A boundary has one block per layout index, so the first match is the only one.
    const std::uint32_t ballot = layouts.IndexOf(layout);
    for (std::uint32_t b : boundary.blocks) {
        if (m_blocks[b].ballot == ballot)
            return m_blocks[b];
    }
    boundary.blocks.push_back(static_cast<std::uint32_t>(m_blocks.size()));
    Block& block = m_blocks.emplace_back();
    block.ballot = ballot;
    // Places run parallel to the layout's issues. Choices of all issues share one array, in which
    // issue i begins at choiceStart[i]. Both start at zero.
    block.places.resize(layout.issues.size());
    block.choices.resize(layout.choiceCount);
    return block;
}

void CRunTotals::Add(const CBallotStyleLayouts& layouts, const CBallotRecord& ballot, const CBallotStyleLayout& layout,
                     const CBallotChoices& choices) {
    // This reference stays valid through BlockFor, which grows m_blocks and the boundary's own
    // list but not m_boundaries.
    Boundary& boundary = BoundaryFor(CBoundaryKey(ballot.Level1ID, ballot.Level2ID, ballot.Level3ID));
    Block& block = BlockFor(boundary, layouts, layout);
    ++block.cast;
    for (std::size_t i = 0; i < layout.issues.size(); ++i) {
        Place& place = block.places[i];
        // An overvoted issue counts as one overvote and nothing else: its marks give no votes, and
        // it adds no blank or undervotes.
        if (choices.Overvoted(i)) {
            ++place.over;
            continue;
        }
        Choice* issueChoices = block.choices.data() + layout.choiceStart[i];
        for (std::uint32_t mark : choices.Marks(i)) {
            // The first vote of a choice in this block takes the next number of a run-wide
            // sequence. For marks A, B, A, choice A gets 1, B gets 2, and the third vote changes
            // neither. ToTotalsMap sorts by these numbers.
            if (issueChoices[mark].votes++ == 0)
                issueChoices[mark].firstVote = ++m_votesCounted;
        }
        // An issue left blank is counted once as blank, and its unused votes are not added to the
        // undervotes.
        if (choices.Blank(i))
            ++place.blank;
        else
            place.under += choices.Undervotes(i);
    }
    for (const CBallotChoices::WriteIn& writeIn : choices.WriteIns()) {
        // Write-ins of an overvoted issue are dropped like its votes. The write-in's issue is a
        // place in this layout, so it goes through layout.issues to reach the IssueID.
        if (!choices.Overvoted(writeIn.issue))
            boundary.writeIns.push_back(
                WriteIn{layouts.Issue(layout.issues[writeIn.issue]).IssueID, ballot.BallotID, writeIn.text});
    }
}

// Lists where an issue stands in each block of a boundary. The result is the one remembered list,
// which the next call for another key overwrites, and it covers the blocks present when it was
// built.
const CRunTotals::IssuePlaces& CRunTotals::PlacesOf(const CBallotStyleLayouts& layouts, const CBoundaryKey& key,
                                                    std::int32_t issueId) {
    const Boundary* boundary = FindBoundary(key);
    const std::uint32_t index = boundary ? static_cast<std::uint32_t>(boundary - m_boundaries.data()) : UINT32_MAX;
    // The undervote row and the vote rows of one issue share a single search. An unknown boundary
    // has index UINT32_MAX, and its empty list is remembered too.
    if (m_lastPlaces.boundary == index && m_lastPlaces.issueId == issueId)
        return m_lastPlaces;
    m_lastPlaces.boundary = index;
    m_lastPlaces.issueId = issueId;
    m_lastPlaces.places.clear();
    if (boundary) {
        for (std::uint32_t b : boundary->blocks) {
            const auto [first, last] = layouts.Ballot(m_blocks[b].ballot).PlacesOf(issueId);
            for (auto place = first; place != last; ++place)
                m_lastPlaces.places.emplace_back(b, place->second);
        }
    }
    return m_lastPlaces;
}

// Sums the issue over all ballot styles of the boundary. True means that some counted style
// carries the issue, even when all three counts are zero.
bool CRunTotals::IssueRow(const CBallotStyleLayouts& layouts, const CBoundaryKey& key, std::int32_t issueId,
                          IssueCounts& counts, bool note) {
    const IssuePlaces& found = PlacesOf(layouts, key, issueId);
    counts = IssueCounts{};
    for (const auto& [b, p] : found.places) {
        Place& place = m_blocks[b].places[p];
        counts.under += place.under;
        counts.over += place.over;
        counts.blank += place.blank;
        // Each place that went into the sum is marked, so Summary can rebuild the row's figures
        // from the separate places.
        if (note)
            ++place.rows;
    }
    return !found.places.empty();
}

bool CRunTotals::VotesRow(const CBallotStyleLayouts& layouts, const CBoundaryKey& key, std::int32_t issueId,
                          std::int32_t considerationId, int& votes, bool note) {
    const IssuePlaces& found = PlacesOf(layouts, key, issueId);
    votes = 0;
    bool counted = false;
    for (const auto& [b, p] : found.places) {
        Block& block = m_blocks[b];
        const CBallotStyleLayout& layout = layouts.Ballot(block.ballot);
        // A negative index means this issue does not have the choice; otherwise it counts from the
        // issue's own start in the block's choices.
        const int choice = layouts.Issue(layout.issues[p]).ChoiceOf(considerationId);
        if (choice < 0)
            continue;
        Choice& counts = block.choices[layout.choiceStart[p] + static_cast<std::uint32_t>(choice)];
        // A choice that got no vote has no count, as the maps of votes hold
        // only choices that were voted for.
        if (counts.votes == 0)
            continue;
        votes += counts.votes;
        counted = true;
        if (note)
            ++counts.rows;
    }
    return counted;
}

bool CRunTotals::BallotsCastRow(const CBallotStyleLayouts& layouts, const CBoundaryKey& key, std::int32_t ballotId,
                                int& cast, bool note) {
    cast = 0;
    const Boundary* boundary = FindBoundary(key);
    if (!boundary)
        return false;
    for (std::uint32_t b : boundary->blocks) {
        Block& block = m_blocks[b];
        if (layouts.Ballot(block.ballot).BallotID == ballotId) {
            cast = block.cast;
            if (note)
                ++block.castRows;
            return true;
        }
    }
    return false;
}

// Sets the row counts rather than raising them, so it replaces earlier notes and can be repeated
// without effect. A choice without votes gets 0, because it has no row.
void CRunTotals::NoteOneRowEach() {
    for (Block& block : m_blocks) {
        block.castRows = 1;
        for (Place& place : block.places)
            place.rows = 1;
        for (Choice& choice : block.choices)
            choice.rows = choice.votes != 0 ? 1 : 0;
    }
}

bool CRunTotals::HasWriteIns(const CBoundaryKey& key, std::int32_t issueId) const {
    const Boundary* boundary = FindBoundary(key);
    if (!boundary)
        return false;
    return std::any_of(boundary->writeIns.begin(), boundary->writeIns.end(),
                       [&](const WriteIn& w) { return w.IssueID == issueId; });
}

// The pointers lead into the boundary's own list and hold only until the next Add or Clear.
std::vector<const CRunTotals::WriteIn*> CRunTotals::WriteInsOf(const CBoundaryKey& key, std::int32_t issueId) const {
    std::vector<const WriteIn*> found;
    if (const Boundary* boundary = FindBoundary(key)) {
        for (const WriteIn& w : boundary->writeIns)
            if (w.IssueID == issueId)
                found.push_back(&w);
    }
    return found;
}

void CRunTotals::NoteWriteInsWritten(const CBoundaryKey& key, std::int32_t issueId) {
    // Repeats are not filtered: a pair noted twice has its write-ins counted and listed twice in
    // Summary.
    m_writeInsWritten.emplace_back(key, issueId);
}

CTotalsSummary CRunTotals::Summary(const CBallotStyleLayouts& layouts, const CReportLevels& levels) const {
    // Summed by the layouts' issues and their choices first, into the maps
    // last: a large election has hundreds of thousands of counts.
    std::vector<std::size_t> firstChoice(layouts.IssueCount() + 1, 0);
    // Running offsets into one flat array of choice sums. Issues with 3 and 2 choices give 0, 3,
    // 5: the second issue's choices are at 3 and 4, and the last offset is the array's size.
    for (std::uint32_t i = 0; i < layouts.IssueCount(); ++i)
        firstChoice[i + 1] = firstChoice[i] + layouts.Issue(i).ChoiceCount();
    struct IssueSums {
        bool carried = false;  // some row carries it
        CTotalsSummary::Issue sums;
    };
    struct ChoiceSum {
        bool carried = false;
        long votes = 0;
    };
    std::vector<IssueSums> issues(layouts.IssueCount());
    std::vector<ChoiceSum> choices(firstChoice.back());
    CTotalsSummary summary;
    for (const Boundary& boundary : m_boundaries) {
        if (!SummaryCovers(levels, boundary.key))
            continue;
        for (std::uint32_t b : boundary.blocks) {
            const Block& block = m_blocks[b];
            const CBallotStyleLayout& layout = layouts.Ballot(block.ballot);
            // A count weighs as often as rows carry it: 40 ballots carried by 2 rows add 80, and
            // without a row they add nothing.
            summary.ballotsCounted += static_cast<long>(block.cast) * block.castRows;
            for (std::size_t p = 0; p < layout.issues.size(); ++p) {
                const std::uint32_t issue = layout.issues[p];
                const Place& place = block.places[p];
                if (place.rows > 0) {
                    IssueSums& sums = issues[issue];
                    sums.carried = true;
                    sums.sums.under += static_cast<long>(place.under) * place.rows;
                    sums.sums.over += static_cast<long>(place.over) * place.rows;
                    sums.sums.blank += static_cast<long>(place.blank) * place.rows;
                }
                const Choice* counted = block.choices.data() + layout.choiceStart[p];
                ChoiceSum* sums = choices.data() + firstChoice[issue];
                for (std::size_t c = 0; c < layouts.Issue(issue).ChoiceCount(); ++c) {
                    if (counted[c].rows > 0) {
                        sums[c].carried = true;
                        sums[c].votes += static_cast<long>(counted[c].votes) * counted[c].rows;
                    }
                }
            }
        }
    }
    for (std::uint32_t i = 0; i < layouts.IssueCount(); ++i) {
        const CCountedIssue& issue = layouts.Issue(i);
        // The carried flag, not the sum, decides whether there is an entry, so a row of zeros
        // still shows up and an issue without a row does not.
        if (issues[i].carried)
            summary.issues[issue.IssueID] = issues[i].sums;
        for (std::size_t c = 0; c < issue.ChoiceCount(); ++c) {
            if (choices[firstChoice[i] + c].carried)
                summary.votes[{issue.IssueID, issue.considerations[c]}] += choices[firstChoice[i] + c].votes;
        }
    }
    // Each boundary's issue's write-ins went into [WriteIn] once, with its
    // [Total Undervotes] row.
    for (const auto& [key, issueId] : m_writeInsWritten) {
        const std::vector<const WriteIn*> writeIns = WriteInsOf(key, issueId);
        // The count and the names are filtered separately, as the two queries treat the levels
        // differently; one pair may enter only the names.
        if (SummaryCovers(levels, key))
            summary.issues[issueId].writeIns += static_cast<long>(writeIns.size());
        if (WriteInListCovers(levels, key)) {
            std::vector<std::string>& names = summary.writeInNames[issueId];
            for (const WriteIn* w : writeIns)
                names.push_back(w->text);
        }
    }
    return summary;
}

CTotalsKeyMap CRunTotals::ToTotalsMap(const CBallotStyleLayouts& layouts) const {
    CTotalsKeyMap map;
    for (const Boundary& boundary : m_boundaries) {
        CBoundaryTotals& totals = map[boundary.key];
        // Votes in the order each choice got its first vote.
        std::vector<std::tuple<std::uint32_t, std::int32_t, std::int32_t, int>> votes;  // first, issue, choice, votes
        for (std::uint32_t b : boundary.blocks) {
            const Block& block = m_blocks[b];
            const CBallotStyleLayout& layout = layouts.Ballot(block.ballot);
            totals.BallotsCast[CId(layout.BallotID)] += block.cast;
            for (std::size_t p = 0; p < layout.issues.size(); ++p) {
                const CCountedIssue& issue = layouts.Issue(layout.issues[p]);
                // Creates the issue's entry even if it has no votes, and fixes the issues' order
                // by block and layout before votes are added.
                CIssueTotals& issueTotals = totals.Issues[CId(issue.IssueID)];
                issueTotals.Under += block.places[p].under;
                issueTotals.Over += block.places[p].over;
                issueTotals.Blank += block.places[p].blank;
                for (std::size_t c = 0; c < issue.ChoiceCount(); ++c) {
                    const Choice& choice = block.choices[layout.choiceStart[p] + c];
                    if (choice.votes != 0)
                        votes.emplace_back(choice.firstVote, issue.IssueID, issue.considerations[c], choice.votes);
                }
            }
        }
        // First-vote numbers lead the tuples and so decide the order. A choice on two styles
        // appears twice: with first votes 2 and 5 and counts 3 and 4, its entry is made at 2 and
        // later raised to 7.
        std::sort(votes.begin(), votes.end());
        for (const auto& [first, issueId, considerationId, count] : votes)
            totals.Issues[CId(issueId)].Votes[CId(considerationId)] += count;
        for (const WriteIn& w : boundary.writeIns)
            totals.Issues[CId(w.IssueID)].WriteIns.Add(CWriteInText{w.BallotID, w.text});
    }
    return map;
}
