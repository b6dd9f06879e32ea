#include "election/BallotChoices.h"

int CBallotChoices::WriteInPlaces(const CIssueInfo& issue) {
    return issue.WriteInCandidate != -1 && issue.MaxSelections > 0 ? issue.MaxSelections : 0;
}

bool CBallotChoices::Read(const CBallotRecord& ballot, std::span<const CIssueInfo* const> issues) {
    m_issues.resize(issues.size());
    m_marks.clear();
    m_writeInCount = 0;
    if (!ReadMarks(ballot, issues) || !ReadWriteIns(ballot, issues)) {
        m_issues.clear();
        m_marks.clear();
        m_writeInCount = 0;
        return false;
    }
    return true;
}

bool CBallotChoices::ReadMarks(const CBallotRecord& ballot, std::span<const CIssueInfo* const> issues) {
    const std::vector<std::uint8_t>& bits = ballot.voteBits;
    const std::size_t stored = bits.size() * 8;
    std::size_t position = 0;
    for (std::size_t i = 0; i < issues.size(); ++i) {
        const CIssueInfo& info = *issues[i];
        const std::size_t count = static_cast<std::size_t>(info.Candidates.GetSize());
        if (count > stored - position)
            return false;
        Issue& issue = m_issues[i];
        issue.marksBegin = m_marks.size();
        for (std::size_t c = 0; c < count; ++c, ++position) {
            if ((bits[position / 8] >> (position % 8)) & 1)
                m_marks.push_back(static_cast<std::uint32_t>(c));
        }
        issue.marksEnd = m_marks.size();
        issue.choices = static_cast<int>(issue.marksEnd - issue.marksBegin);
        issue.maxSelections = info.MaxSelections;
    }
    return true;
}

bool CBallotChoices::ReadWriteIns(const CBallotRecord& ballot, std::span<const CIssueInfo* const> issues) {
    int lastLine = -1;
    for (const CBallotWriteIn& entry : ballot.writeIns) {
        if (entry.issueIndex < 0 || static_cast<std::size_t>(entry.issueIndex) >= issues.size())
            return false;
        const std::size_t i = static_cast<std::size_t>(entry.issueIndex);
        if (entry.slot >= Positions(*issues[i]) || WriteInPlaces(*issues[i]) == 0)
            return false;
        WriteIn* last = m_writeInCount == 0 ? nullptr : &m_writeIns[m_writeInCount - 1];
        if (last && last->issue == i && last->slot == entry.slot && entry.line > lastLine) {
            // The next line of the same write-in.
            if (!entry.text.empty()) {
                if (!last->text.empty())
                    last->text += ' ';
                last->text += entry.text;
            }
        } else {
            if (m_writeInCount == m_writeIns.size())
                m_writeIns.emplace_back();
            WriteIn& writeIn = m_writeIns[m_writeInCount++];
            writeIn.issue = i;
            writeIn.slot = entry.slot;
            writeIn.text = entry.text;
            ++m_issues[i].choices;
        }
        lastLine = entry.line;
    }
    return true;
}
