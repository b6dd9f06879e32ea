#pragma once
// The faces of a button by state.

#include <cstdint>

#include "platform/Object.h"

class CPicTextStyle;
class CPicTextStyleArray;

class CButtonStyle : public CObject {
    DECLARE_SERIAL(CButtonStyle)
public:
    static constexpr const char* kStyleName = "button";

    CButtonStyle() = default;
    CButtonStyle(CPicTextStyle* up, CPicTextStyle* pressed, CPicTextStyle* disabled)
        : m_up(up), m_pressed(pressed), m_disabled(disabled) {}

    // Stored data: three picture-text style indexes (i16).
    void SerializeRefs(CArchive& ar, const CPicTextStyleArray& faces, std::uint16_t major, std::uint16_t minor);

    CPicTextStyle* m_up = nullptr;        // state 0
    CPicTextStyle* m_pressed = nullptr;   // state 1
    CPicTextStyle* m_disabled = nullptr;  // state 2
};
