#pragma once
// The ids and keys of ballot and result data, with the hash rules of the
// keyed containers (TypedMap.h). All values are 32-bit signed integers with
// value semantics. A hash depends only on the key's values.

#include <cstdint>

class CDownloadArchive;

// One id of a ballot, issue, consideration, level or party.
class CId {
public:
    // The value of an id that was never set.
    static constexpr std::int32_t kUnset = static_cast<std::int32_t>(0xDEADBEEFu);

    CId() = default;
    CId(std::int32_t value) : m_value(value) {}  // NOLINT: ids convert from plain integers
    CId& operator=(std::int32_t value) {
        m_value = value;
        return *this;
    }

    std::int32_t GetValue() const { return m_value; }
    bool IsSet() const { return m_value != kUnset; }
    bool operator==(const CId&) const = default;

private:
    std::int32_t m_value = kUnset;
};

// Two ids used together: the first two parts of a CIdTriple.
class CIdPair {
public:
    CIdPair() = default;
    CIdPair(CId first, CId second) : first(first), second(second) {}
    bool operator==(const CIdPair&) const = default;

    // Two 32-bit little-endian integers, first then second.
    void Write(CDownloadArchive& archive) const;

    CId first;
    CId second;
};

// A CIdPair and a third id that names a ballot, an issue or a candidate. The
// results upload keys its totals by triples whose pair is (download key,
// Level2ID).
class CIdTriple {
public:
    CIdTriple() = default;
    CIdTriple(const CIdPair& pair, CId third) : pair(pair), third(third) {}
    bool operator==(const CIdTriple&) const = default;

    // Three 32-bit integers: first, second, third.
    void Write(CDownloadArchive& archive) const;

    CIdPair pair;
    CId third;
};

// The place of a voter, a ballot or a total.
class CBoundaryKey {
public:
    CBoundaryKey() = default;
    CBoundaryKey(std::int32_t level1, std::int32_t level2, std::int32_t level3)
        : Level1ID(level1), Level2ID(level2), Level3ID(level3) {}
    bool operator==(const CBoundaryKey&) const = default;

    std::int32_t Level1ID = 0;
    std::int32_t Level2ID = 0;
    std::int32_t Level3ID = 0;
};

// Hash rules; a map takes the hash modulo its table size.
inline std::uint32_t HashKey(std::int32_t id) {
    return static_cast<std::uint32_t>(id);
}
inline std::uint32_t HashKey(const CId& id) {
    return static_cast<std::uint32_t>(id.GetValue());
}
// The second id does not enter.
inline std::uint32_t HashKey(const CIdTriple& key) {
    return (static_cast<std::uint32_t>(key.pair.first.GetValue()) >> 4) +
           3u * static_cast<std::uint32_t>(key.third.GetValue());
}
inline std::uint32_t HashKey(const CBoundaryKey& key) {
    std::uint32_t level1 = static_cast<std::uint32_t>(key.Level1ID) & 0xFFFu;
    std::uint32_t level2 = static_cast<std::uint32_t>(key.Level2ID) & 0xFFFu;
    std::uint32_t level3 = static_cast<std::uint32_t>(key.Level3ID) & 0xFFu;
    return ((level1 * 1024u + level2) << 8) | level3;
}
