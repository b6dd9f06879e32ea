/*
 * Reduces one ballot to marked choices and joined write-ins per issue. Read runs ReadMarks first,
 * which sets each issue's counters, and ReadWriteIns then adds to them. The mark and write-in
 * buffers stay allocated between ballots, so the index ranges and m_writeInCount decide what
 * belongs to the current one. A failure in either step empties the result.
 */
#include "election/BallotChoices.h"

#include <algorithm>
#include <bit>

bool CBallotChoices::Read(const CBallotRecord& ballot, const CBallotStyleLayout& layout, const CBallotStyleLayouts& layouts) {
    // Resizing keeps old values in surviving elements; ReadMarks overwrites all four fields of
    // each, so no count carries over from the previous ballot.
    m_issues.resize(layout.issues.size());
    m_writeInCount = 0;
    if (!ReadMarks(ballot, layout) || !ReadWriteIns(ballot, layout, layouts)) {
        // Marks may already have been stored, but without issues no range leads to them.
        m_issues.clear();
        m_writeInCount = 0;
        return false;
    }
    return true;
}

namespace {

// Up to 56 vote bits from position on, least significant first; the caller
// has made sure they lie within bits.
std::uint64_t BitsAt(const std::vector<std::uint8_t>& bits, std::size_t position, std::size_t count) {
    // Example: position 10 and count 4 start in byte 1. If that byte is 0x14, shifting right by 2
    // and masking with 15 gives 5, so choices 0 and 2 are marked. A count of 0 must not come here,
    // as position + count - 1 would then name the wrong byte.
    const std::size_t first = position / 8;
    const std::size_t last = (position + count - 1) / 8;
    std::uint64_t word = 0;
    for (std::size_t b = first; b <= last; ++b)
        word |= static_cast<std::uint64_t>(bits[b]) << (8 * (b - first));
    word >>= position % 8;
    return count == 64 ? word : word & ((std::uint64_t{1} << count) - 1);
}

}  // namespace

bool CBallotChoices::ReadMarks(const CBallotRecord& ballot, const CBallotStyleLayout& layout) {
    const std::vector<std::uint8_t>& bits = ballot.voteBits;
    // Checked once for the whole ballot, so BitsAt needs no bounds check. Nine choices need two
    // bytes; with one byte the ballot is refused.
    if (layout.choiceCount > bits.size() * 8)
        return false;
    // No more marks than choices: room for them all, filled from the front.
    if (m_marks.size() < layout.choiceCount)
        m_marks.resize(layout.choiceCount);
    // A start within a byte skips up to 7 bits, and 7 + 56 = 63 still fits the 64-bit word read
    // from at most eight bytes.
    constexpr std::size_t kChunk = 56;  // bits taken at once
    std::size_t marks = 0;
    for (std::size_t i = 0; i < layout.issues.size(); ++i) {
        const std::size_t position = layout.choiceStart[i];
        const std::size_t count = layout.ChoicesAt(i);
        Issue& issue = m_issues[i];
        issue.marksBegin = marks;
        for (std::size_t done = 0; done < count; done += kChunk) {
            const std::size_t taken = std::min(kChunk, count - done);
            // Each round takes the lowest set bit and clears it with marked & (marked - 1). For
            // binary 10100 this stores 2, then 4; adding done makes the number relative to the
            // issue's first choice, in rising order.
            for (std::uint64_t marked = BitsAt(bits, position + done, taken); marked != 0; marked &= marked - 1)
                m_marks[marks++] = static_cast<std::uint32_t>(done + static_cast<std::size_t>(std::countr_zero(marked)));
        }
        issue.marksEnd = marks;
        issue.choices = static_cast<int>(marks - issue.marksBegin);
        issue.maxSelections = layout.maxSelections[i];
    }
    return true;
}

bool CBallotChoices::ReadWriteIns(const CBallotRecord& ballot, const CBallotStyleLayout& layout,
                                  const CBallotStyleLayouts& layouts) {
    int lastLine = -1;
    for (const CBallotWriteIn& entry : ballot.writeIns) {
        if (entry.issueIndex < 0 || static_cast<std::size_t>(entry.issueIndex) >= layout.issues.size())
            return false;
        const std::size_t i = static_cast<std::size_t>(entry.issueIndex);
        const CCountedIssue& info = layouts.Issue(layout.issues[i]);
        // Its slot lies in the issue's write-in places: a slot on a choice's
        // position would set that choice's vote bit in the upload.
        if (info.WriteInPlaces() == 0 || entry.slot < info.ChoiceCount() || entry.slot >= info.Positions())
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
            // The element may hold an earlier ballot's write-in, so all three of its fields are
            // replaced.
            WriteIn& writeIn = m_writeIns[m_writeInCount++];
            writeIn.issue = i;
            writeIn.slot = entry.slot;
            writeIn.text = entry.text;
            // Counted once at the start of a write-in; continuation lines leave the count alone.
            ++m_issues[i].choices;
        }
        lastLine = entry.line;
    }
    return true;
}
