/*
 * Finds faces by name and reads their properties by index. The getters share EntryAt, which turns
 * a bad index into entry 0 and an empty table into null, so they need no range checks of their
 * own.
 */
#include "ballot/style/FontTable.h"

std::uint16_t CFontTable::FindFace(const std::string& faceName) const {
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].faceName == faceName)
            return static_cast<std::uint16_t>(i);
    }
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        if (m_entries[i].faceName == "Arial")
            return static_cast<std::uint16_t>(i);
    }
    // Also the index of a real first entry, so callers cannot tell a miss from a match there.
    return 0;
}

const CFontTable::Entry* CFontTable::EntryAt(int index) const {
    if (m_entries.empty())
        return nullptr;
    // With three entries, both -1 and 7 read entry 0.
    if (index < 0 || index >= GetCount())
        index = 0;
    return &m_entries[static_cast<std::size_t>(index)];
}

std::string CFontTable::GetFace(int index) const {
    const Entry* entry = EntryAt(index);
    return entry ? entry->faceName : std::string();
}

std::uint8_t CFontTable::GetCharset(int index) const {
    const Entry* entry = EntryAt(index);
    return entry ? entry->charset : 0;
}

std::uint8_t CFontTable::GetPitchAndFamily(int index) const {
    const Entry* entry = EntryAt(index);
    return entry ? entry->pitchAndFamily : 0;
}

const CFontTable& TheFontTable() {
    // Built on the first call, so it is ready even for styles constructed during static
    // initialisation.
    static const CFontTable table;
    return table;
}
