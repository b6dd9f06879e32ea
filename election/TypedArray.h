#pragma once
// A growable array of values for the results model. Indexes are checked: an
// index outside the array is a broken invariant and raises the internal error.

#include <algorithm>
#include <vector>

#include "election/TypedMap.h"
#include "election/util/APPException.h"

template <class T, SerializeRule Rule = SerializeRule::Nothing>
class CTypedArray {
public:
    int GetSize() const { return static_cast<int>(m_data.size()); }
    bool IsEmpty() const { return m_data.empty(); }

    // New elements are default-constructed. growBy (when not -1) sets the
    // number of elements added to the capacity when the array must grow.
    void SetSize(int newSize, int growBy = -1) {
        if (newSize < 0)
            ThrowInternalError();
        if (growBy >= 0)
            m_growBy = growBy;
        Reserve(static_cast<std::size_t>(newSize));
        m_data.resize(static_cast<std::size_t>(newSize));
    }

    T& operator[](int index) { return ElementAt(index); }
    const T& operator[](int index) const { return GetAt(index); }
    T& ElementAt(int index) {
        Check(index);
        return m_data[static_cast<std::size_t>(index)];
    }
    const T& GetAt(int index) const {
        Check(index);
        return m_data[static_cast<std::size_t>(index)];
    }
    void SetAt(int index, const T& value) { ElementAt(index) = value; }

    // Grows the array to take index when needed.
    void SetAtGrow(int index, const T& value) {
        if (index < 0)
            ThrowInternalError();
        if (index >= GetSize())
            SetSize(index + 1);
        m_data[static_cast<std::size_t>(index)] = value;
    }

    // Appends value; returns its index.
    int Add(const T& value) {
        int index = GetSize();
        SetAtGrow(index, value);
        return index;
    }

    void Copy(const CTypedArray& other) {
        if (this != &other)
            m_data = other.m_data;
    }

    void RemoveAll() { m_data.clear(); }

    template <class Archive>
    void Serialize(Archive&) const {
        if constexpr (Rule == SerializeRule::InternalError)
            ThrowInternalError();
    }

    auto begin() { return m_data.begin(); }
    auto end() { return m_data.end(); }
    auto begin() const { return m_data.begin(); }
    auto end() const { return m_data.end(); }

private:
    void Check(int index) const {
        if (index < 0 || index >= GetSize())
            ThrowInternalError();
    }

    // The class library's growth: by the grow-by when set, else by an eighth
    // of the current size, at least 4 and at most 1024 elements.
    void Reserve(std::size_t newSize) {
        std::size_t capacity = m_data.capacity();
        if (newSize <= capacity)
            return;
        if (capacity == 0) {
            m_data.reserve(std::max<std::size_t>(newSize, m_growBy > 0 ? static_cast<std::size_t>(m_growBy) : 0));
            return;
        }
        std::size_t growBy = m_growBy > 0 ? static_cast<std::size_t>(m_growBy)
                                          : std::clamp<std::size_t>(m_data.size() / 8, 4, 1024);
        m_data.reserve(std::max(newSize, capacity + growBy));
    }

    std::vector<T> m_data;
    int m_growBy = -1;
};
