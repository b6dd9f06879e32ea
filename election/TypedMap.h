#pragma once
// A hashed map with a fixed number of buckets, as the results model keeps its
// ids and totals. Enumeration is observable (reports and uploads follow it):
// bucket 0 first, and within a bucket the newest entry first. The bucket of a
// key is HashKey(key) modulo the table size (Id.h).

#include <cstddef>
#include <cstdint>
#include <deque>
#include <iterator>
#include <vector>

#include "election/util/APPException.h"

// What a container does when asked to serialise itself: none of them is ever
// written, and some treat the request as a broken invariant.
enum class SerializeRule { Nothing, InternalError };

template <class Key, class Value, SerializeRule Rule = SerializeRule::Nothing>
class CTypedMap {
    struct Assoc {
        Assoc* next;
        Key key;
        Value value;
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
            value = assoc->value;
            return true;
        }
        return false;
    }

    // The value under key; a new entry gets a default-constructed value.
    Value& operator[](const Key& key) {
        if (Assoc* assoc = Find(key))
            return assoc->value;
        if (m_table.empty())
            m_table.assign(m_tableSize, nullptr);
        std::uint32_t bucket = Bucket(key);
        m_storage.push_back(Assoc{m_table[bucket], key, Value()});
        m_table[bucket] = &m_storage.back();
        ++m_count;
        return m_storage.back().value;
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

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Assoc;
        using difference_type = std::ptrdiff_t;
        using pointer = const Assoc*;
        using reference = const Assoc&;

        const_iterator() = default;
        const Key& key() const { return m_assoc->key; }
        const Value& value() const { return m_assoc->value; }
        const_iterator& operator*() { return *this; }
        const_iterator& operator++() {
            if (m_assoc->next) {
                m_assoc = m_assoc->next;
                return *this;
            }
            m_assoc = m_map->FirstFrom(m_bucket + 1, m_bucket);
            return *this;
        }
        bool operator==(const const_iterator& other) const { return m_assoc == other.m_assoc; }

    private:
        friend class CTypedMap;
        const_iterator(const CTypedMap* map, const Assoc* assoc, std::size_t bucket)
            : m_map(map), m_assoc(assoc), m_bucket(bucket) {}
        const CTypedMap* m_map = nullptr;
        const Assoc* m_assoc = nullptr;
        std::size_t m_bucket = 0;
    };

    const_iterator begin() const {
        std::size_t bucket = 0;
        const Assoc* first = FirstFrom(0, bucket);
        return const_iterator(this, first, bucket);
    }
    const_iterator end() const { return const_iterator(this, nullptr, 0); }

private:
    std::uint32_t Bucket(const Key& key) const { return HashKey(key) % m_tableSize; }

    const Assoc* FirstFrom(std::size_t start, std::size_t& bucket) const {
        for (bucket = start; bucket < m_table.size(); ++bucket)
            if (m_table[bucket])
                return m_table[bucket];
        return nullptr;
    }

    Assoc* Find(const Key& key) const {
        if (m_table.empty())
            return nullptr;
        for (Assoc* assoc = m_table[Bucket(key)]; assoc; assoc = assoc->next)
            if (assoc->key == key)
                return assoc;
        return nullptr;
    }

    void CopyFrom(const CTypedMap& other) {
        for (const auto& entry : other)
            SetAt(entry.key(), entry.value());
    }

    unsigned m_tableSize = kDefaultTableSize;
    std::vector<Assoc*> m_table;   // bucket heads; allocated with the first entry
    std::deque<Assoc> m_storage;   // stable addresses for the bucket chains
    std::size_t m_count = 0;
};
