#pragma once
// The program-wide table of font faces that font styles look their face name
// up in. Nothing in the system adds a face, so it stays empty; the lookups
// below say what font creation receives in that state.

#include <cstdint>
#include <string>
#include <vector>

class CFontTable {
public:
    static constexpr int kMaxFaces = 256;

    int GetCount() const { return static_cast<int>(m_entries.size()); }

    // The first face named exactly faceName (case-sensitive); else the first
    // named "Arial"; else 0.
    std::uint16_t FindFace(const std::string& faceName) const;
    // The face name of entry index (entry 0 for an index out of range); the
    // empty string while the table is empty.
    std::string GetFace(int index) const;
    // Character set and pitch-and-family bytes of entry index, the same way;
    // 0 while the table is empty.
    std::uint8_t GetCharset(int index) const;
    std::uint8_t GetPitchAndFamily(int index) const;

private:
    struct Entry {
        std::string faceName;
        std::uint8_t charset = 0;
        std::uint8_t pitchAndFamily = 0;
    };
    const Entry* EntryAt(int index) const;

    std::vector<Entry> m_entries;
};

// The program's one face table, alive from first use until exit.
const CFontTable& TheFontTable();
