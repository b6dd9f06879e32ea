#pragma once
// A hashed map with a fixed number of buckets, as the results model keeps its
// ids and totals. Enumeration is observable (reports and uploads follow it):
// bucket 0 first, and within a bucket the newest entry first. The bucket of a
// key is HashKey(key) modulo the table size (Id.h).

#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

#include "election/util/APPException.h"

// What a container does when asked to serialise itself: none of them is ever
// written, and some treat the request as a broken invariant.
enum class SerializeRule { Nothing, InternalError };

template <class Key, class Value, SerializeRule Rule = SerializeRule::Nothing>
class CTypedMap {
public:
    using Entry = std::pair<const Key, Value>;

private:
    struct Assoc {
        Assoc* next;
        Entry entry;
    };

public:
    static constexpr unsigned kDefaultTableSize = 17;

    CTypedMap() = default;
    // Copies entry by entry, in the source's enumeration order, into this
    // map's table (a new map has the default size).
    CTypedMap(const CTypedMap& other) { CopyFrom(other); }
    CTypedMap& operator=(const CTypedMap& other) {
        if (this != &other) {
            RemoveAll();
            CopyFrom(other);
        }
        return *this;
    }

    std::size_t GetCount() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }
    unsigned GetHashTableSize() const { return m_tableSize; }

    // Sets the table size for the entries to come; the map must be empty.
    void InitHashTable(unsigned size) {
        if (size == 0 || m_count != 0)
            ThrowInternalError();
        m_tableSize = size;
        m_table.clear();
    }

    bool Lookup(const Key& key, Value& value) const {
        if (const Assoc* assoc = Find(key)) {
            value = assoc->entry.second;
            return true;
        }
        return false;
    }

    // The value under key, or null; the pointer stays valid while the entry
    // is in the map.
    const Value* PLookup(const Key& key) const {
        const Assoc* assoc = Find(key);
        return assoc ? &assoc->entry.second : nullptr;
    }

    // The value under key; a new entry gets a default-constructed value.
    Value& operator[](const Key& key) {
        if (Assoc* assoc = Find(key))
            return assoc->entry.second;
        if (m_table.empty())
            m_table.assign(m_tableSize, nullptr);
        std::uint32_t bucket = Bucket(key);
        m_storage.push_back(Assoc{m_table[bucket], Entry(key, Value())});
        m_table[bucket] = &m_storage.back();
        ++m_count;
        return m_storage.back().entry.second;
    }

    void SetAt(const Key& key, const Value& value) { (*this)[key] = value; }

    // Empties the map; the table size stays.
    void RemoveAll() {
        m_table.clear();
        m_storage.clear();
        m_count = 0;
    }

    template <class Archive>
    void Serialize(Archive&) const {
        if constexpr (Rule == SerializeRule::InternalError)
            ThrowInternalError();
    }

    // Enumeration in the map's order; entries are (key, value) pairs.
    template <bool IsConst>
    class Iterator {
        using MapPtr = std::conditional_t<IsConst, const CTypedMap*, CTypedMap*>;
        using AssocPtr = std::conditional_t<IsConst, const Assoc*, Assoc*>;

    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Entry;
        using difference_type = std::ptrdiff_t;
        using pointer = std::conditional_t<IsConst, const Entry*, Entry*>;
        using reference = std::conditional_t<IsConst, const Entry&, Entry&>;

        Iterator() = default;
        reference operator*() const { return m_assoc->entry; }
        pointer operator->() const { return &m_assoc->entry; }
        Iterator& operator++() {
            if (m_assoc->next)
                m_assoc = m_assoc->next;
            else
                m_assoc = m_map->FirstFrom(m_bucket + 1, m_bucket);
            return *this;
        }
        Iterator operator++(int) {
            Iterator before = *this;
            ++*this;
            return before;
        }
        bool operator==(const Iterator& other) const { return m_assoc == other.m_assoc; }

    private:
        friend class CTypedMap;
        Iterator(MapPtr map, AssocPtr assoc, std::size_t bucket) : m_map(map), m_assoc(assoc), m_bucket(bucket) {}
        MapPtr m_map = nullptr;
        AssocPtr m_assoc = nullptr;
        std::size_t m_bucket = 0;
    };
    using iterator = Iterator<false>;
    using const_iterator = Iterator<true>;

    iterator begin() {
        std::size_t bucket = 0;
        Assoc* first = FirstFrom(0, bucket);
        return iterator(this, first, bucket);
    }
    iterator end() { return iterator(this, nullptr, 0); }
    const_iterator begin() const {
        std::size_t bucket = 0;
        const Assoc* first = FirstFrom(0, bucket);
        return const_iterator(this, first, bucket);
    }
    const_iterator end() const { return const_iterator(this, nullptr, 0); }

private:
    std::uint32_t Bucket(const Key& key) const { return HashKey(key) % m_tableSize; }

    Assoc* FirstFrom(std::size_t start, std::size_t& bucket) const {
        for (bucket = start; bucket < m_table.size(); ++bucket)
            if (m_table[bucket])
                return m_table[bucket];
        return nullptr;
    }

    Assoc* Find(const Key& key) const {
        if (m_table.empty())
            return nullptr;
        for (Assoc* assoc = m_table[Bucket(key)]; assoc; assoc = assoc->next)
            if (assoc->entry.first == key)
                return assoc;
        return nullptr;
    }

    void CopyFrom(const CTypedMap& other) {
        for (const auto& [key, value] : other)
            SetAt(key, value);
    }

    unsigned m_tableSize = kDefaultTableSize;
    std::vector<Assoc*> m_table;   // bucket heads; allocated with the first entry
    std::deque<Assoc> m_storage;   // stable addresses for the bucket chains
    std::size_t m_count = 0;
};
