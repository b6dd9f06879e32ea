#pragma once
// Field-by-field serialisation of style objects: one call per stored field
// writes it when the archive stores and reads it back when it loads, so each
// style lists its fields once, in storage order.

#include <cstdint>
#include <string>

#include "platform/Archive.h"

namespace stylefield {

inline void SerializeField(CArchive& ar, std::uint8_t& value) {
    if (ar.IsStoring())
        ar.WriteByte(value);
    else
        value = ar.ReadByte();
}

inline void SerializeField(CArchive& ar, std::uint16_t& value) {
    if (ar.IsStoring())
        ar.WriteWord(value);
    else
        value = ar.ReadWord();
}

inline void SerializeField(CArchive& ar, std::int16_t& value) {
    if (ar.IsStoring())
        ar.WriteShort(value);
    else
        value = ar.ReadShort();
}

inline void SerializeField(CArchive& ar, std::int32_t& value) {
    if (ar.IsStoring())
        ar.WriteLong(value);
    else
        value = ar.ReadLong();
}

inline void SerializeField(CArchive& ar, std::string& value) {
    if (ar.IsStoring())
        ar.WriteString(value);
    else
        value = ar.ReadString();
}

// A reference to an element of array, stored as its signed 16-bit index. An
// object that is not in the array is written as -1. On reading, -1 gives
// null; any other index must name an element the array holds already.
template <class Array>
typename Array::Element* ResolveReference(CArchive& ar, const Array& array, std::int16_t index) {
    if (index == -1)
        return nullptr;
    if (index < 0)
        ar.ThrowBadFormat("the index " + std::to_string(index) + " names no " + Array::Name() + " style.");
    if (index >= array.GetSize())
        ar.ThrowBadFormat("a reference to " + std::string(Array::Name()) + " style " + std::to_string(index) +
                          " goes beyond the " + std::to_string(array.GetSize()) + " " + Array::Name() +
                          " styles.");
    return array.GetAt(static_cast<std::uint16_t>(index));
}

template <class Array>
typename Array::Element* ReadReference(CArchive& ar, const Array& array) {
    return ResolveReference(ar, array, ar.ReadShort());
}

template <class Array>
void SerializeReference(CArchive& ar, const Array& array, typename Array::Element*& reference) {
    if (ar.IsStoring())
        ar.WriteWord(array.GetIndex(reference));
    else
        reference = ReadReference(ar, array);
}

// An element the reader must find at a fixed index (the defaults that
// version-1.0 sheets rely on); a sheet without it is refused.
template <class Array>
typename Array::Element* RequiredElement(CArchive& ar, const Array& array, int index, const char* needer) {
    if (index >= array.GetSize())
        ar.ThrowBadFormat(std::string(needer) + " needs " + Array::Name() + " style " + std::to_string(index) +
                          ", but there are only " + std::to_string(array.GetSize()) + " " + Array::Name() +
                          " styles.");
    return array.GetAt(static_cast<std::uint16_t>(index));
}

}  // namespace stylefield
