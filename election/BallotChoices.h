#pragma once
// What one ballot chose in each issue of its ballot style, as every count of
// the system reads it. The results accumulation (and the totals report built
// on its tables) and the results upload count a ballot from this one reading,
// so that they cannot disagree.
//
// The ballot is read against its issues in ballot order, each with its
// choice list in ConsiderationID order:
// - the vote bits hold one bit per choice of every issue, in that order;
// - a write-in is a run of write-in entries of one issue and slot whose line
//   numbers rise; its lines are joined by a blank (an empty line adds
//   nothing) and it is one choice, however many lines it has. It lies in its
//   issue's write-in places: an issue with a write-in candidate (not -1) has
//   MaxSelections of them, after its choices, and a write-in's slot counts
//   from the issue's first choice;
// - an issue's choices are its marks and its write-ins. More than its
//   MaxSelections make it overvoted: it counts one overvote and nothing else
//   (no vote, no write-in, no blank, no undervote). None make it blank;
//   otherwise the choices it lacks up to MaxSelections are undervotes.
//
// A ballot whose vote bits end before its issues' choices do, or with a
// write-in outside its issue's places (on one of its choices' positions, or
// past its last place), does not fit its issues.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "election/BallotStyleLayouts.h"
#include "election/BallotRecord.h"

class CBallotChoices {
public:
    struct WriteIn {
        std::size_t issue = 0;  // the issue's place on the ballot
        std::uint8_t slot = 0;
        std::string text;  // its lines joined
    };

    // Reads ballot against its style's layout. False, with nothing kept,
    // when the ballot does not fit its issues.
    bool Read(const CBallotRecord& ballot, const CBallotStyleLayout& layout, const CBallotStyleLayouts& layouts);

    std::size_t IssueCount() const { return m_issues.size(); }
    // The positions, in the choice list of the issue at place i, of its
    // marked choices.
    std::span<const std::uint32_t> Marks(std::size_t i) const {
        return std::span<const std::uint32_t>(m_marks).subspan(m_issues[i].marksBegin,
                                                               m_issues[i].marksEnd - m_issues[i].marksBegin);
    }
    // Marks and write-ins of the issue at place i.
    int Choices(std::size_t i) const { return m_issues[i].choices; }
    bool Overvoted(std::size_t i) const { return m_issues[i].choices > m_issues[i].maxSelections; }
    bool Blank(std::size_t i) const { return m_issues[i].choices == 0; }
    // The choices the issue lacks up to its MaxSelections; 0 when overvoted.
    int Undervotes(std::size_t i) const {
        return Overvoted(i) || Blank(i) ? 0 : m_issues[i].maxSelections - m_issues[i].choices;
    }
    // Every write-in of the ballot in the order of its entries, overvoted
    // issues' among them.
    std::span<const WriteIn> WriteIns() const { return std::span<const WriteIn>(m_writeIns.data(), m_writeInCount); }

private:
    bool ReadMarks(const CBallotRecord& ballot, const CBallotStyleLayout& layout);
    bool ReadWriteIns(const CBallotRecord& ballot, const CBallotStyleLayout& layout, const CBallotStyleLayouts& layouts);

    struct Issue {
        std::size_t marksBegin = 0, marksEnd = 0;
        int choices = 0;
        int maxSelections = 0;
    };
    std::vector<Issue> m_issues;
    std::vector<std::uint32_t> m_marks;  // issue after issue; room for every choice
    // Kept between ballots with their texts' storage; the first
    // m_writeInCount are this ballot's.
    std::vector<WriteIn> m_writeIns;
    std::size_t m_writeInCount = 0;
};
