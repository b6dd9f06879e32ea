#pragma once
// The text styles of an element by its selection state.

#include <cstdint>

#include "platform/Object.h"

class CTextStyle;
class CTextStyleArray;

class CSelectStyle : public CObject {
    DECLARE_SERIAL(CSelectStyle)
public:
    static constexpr const char* kStyleName = "select";

    CSelectStyle() = default;
    CSelectStyle(CTextStyle* normal, CTextStyle* selected, CTextStyle* disabled)
        : m_normal(normal), m_selected(selected), m_disabled(disabled) {}

    // Stored data: three text style indexes (i16).
    void SerializeRefs(CArchive& ar, const CTextStyleArray& texts, std::uint16_t major, std::uint16_t minor);

    CTextStyle* m_normal = nullptr;    // state 0
    CTextStyle* m_selected = nullptr;  // state 1
    CTextStyle* m_disabled = nullptr;  // state 2
};
