#pragma once
// What the thirteen style arrays share: an ordered array of owned style
// objects of one class, and the map from each object to its index that a
// reference to it is written as. Each array of StyleArrays.h derives from it.

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "election/util/APPException.h"
#include "platform/Archive.h"

template <class T>
class CStyleArrayOf {
public:
    using Element = T;
    // References are signed 16-bit indexes with -1 for none, so an array
    // holds at most the elements a reference can reach.
    static constexpr std::size_t kMaxSize = 0x8000;
    static constexpr std::uint16_t kNoIndex = 0xFFFF;

    CStyleArrayOf() = default;
    CStyleArrayOf(const CStyleArrayOf&) = delete;
    CStyleArrayOf& operator=(const CStyleArrayOf&) = delete;
    CStyleArrayOf(CStyleArrayOf&&) noexcept = default;
    CStyleArrayOf& operator=(CStyleArrayOf&&) noexcept = default;

    int GetSize() const { return static_cast<int>(m_elements.size()); }

    // The element at index; an index beyond the array is an internal error.
    T* GetAt(std::uint16_t index) const {
        if (index >= m_elements.size())
            ThrowInternalError();
        return m_elements[index].get();
    }

    // The element's index, or 0xFFFF when it is not in this array (null too).
    std::uint16_t GetIndex(const T* element) const {
        auto found = m_indexes.find(element);
        return found == m_indexes.end() ? kNoIndex : found->second;
    }

    // Appends an element the array then owns; returns its index.
    std::uint16_t Add(std::unique_ptr<T> element) {
        if (!element || m_elements.size() >= kMaxSize)
            ThrowInternalError();
        const auto index = static_cast<std::uint16_t>(m_elements.size());
        m_indexes.emplace(element.get(), index);
        m_elements.push_back(std::move(element));
        return index;
    }

    // Deletes every element and empties the map.
    void RemoveAll() {
        m_indexes.clear();
        m_elements.clear();
    }

    // The kind of style, for error texts ("colour", "grid", ...).
    static const char* Name() { return T::kStyleName; }

protected:
    struct Version {
        std::uint16_t major;
        std::uint16_t minor;
    };

    // Writes or reads the array: count, object records, version words, then
    // each element's data through elementData(element, major, minor). On
    // writing, version is what is written; on reading, the version read is
    // returned and the elements read replace the array's contents.
    template <class ElementData>
    Version SerializeElements(CArchive& ar, Version version, ElementData elementData) {
        if (ar.IsStoring()) {
            ar.WriteCount(static_cast<std::uint32_t>(m_elements.size()));
            for (const auto& element : m_elements)
                ar.WriteObject(element.get());
            ar.WriteWord(version.major);
            ar.WriteWord(version.minor);
            for (const auto& element : m_elements)
                elementData(*element, version.major, version.minor);
            return version;
        }

        const std::uint32_t count = ar.ReadCount();
        if (count > kMaxSize)
            ar.ThrowBadFormat("It holds " + std::to_string(count) + " " + Name() + " styles; at most " +
                              std::to_string(kMaxSize) + " can be referred to.");
        // Every object record takes at least two bytes.
        if (count > ar.GetRemaining() / 2)
            ar.Throw(CArchiveException::endOfFile);
        std::vector<std::unique_ptr<T>> elements;
        elements.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            std::unique_ptr<CObject> object = ar.ReadObject(*T::GetThisClass());
            if (!object)
                ar.ThrowBadFormat(std::string("The ") + Name() + " styles hold an empty element at index " +
                                  std::to_string(i) + ".");
            elements.emplace_back(static_cast<T*>(object.release()));
        }
        version.major = ar.ReadWord();
        version.minor = ar.ReadWord();
        RemoveAll();
        for (std::size_t i = 0; i < elements.size(); ++i) {
            try {
                elementData(*elements[i], version.major, version.minor);
            } catch (CArchiveException& e) {
                if (e.m_cause == CArchiveException::badIndex)
                    e.m_strDetail = std::string("In ") + Name() + " style " + std::to_string(i) + ": " + e.m_strDetail;
                throw;
            }
            Add(std::move(elements[i]));
        }
        return version;
    }

    // Appends the element that a sheet of an older version lacks; a full
    // array refuses the sheet.
    void AppendDefault(CArchive& ar, std::unique_ptr<T> element) {
        if (m_elements.size() >= kMaxSize)
            ar.ThrowBadFormat(std::string("The ") + Name() + " styles leave no room for the default an older sheet lacks.");
        Add(std::move(element));
    }

private:
    std::vector<std::unique_ptr<T>> m_elements;
    std::unordered_map<const T*, std::uint16_t> m_indexes;
};
