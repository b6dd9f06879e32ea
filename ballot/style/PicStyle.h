#pragma once
// A picture: a code and two parameters, kept with the style sheet.

#include <cstdint>

#include "platform/Object.h"

class CPicStyle : public CObject {
    DECLARE_SERIAL(CPicStyle)
public:
    static constexpr const char* kStyleName = "picture";

    CPicStyle() = default;
    CPicStyle(std::uint16_t pictureCode, std::int32_t value1, std::int32_t value2)
        : m_pictureCode(pictureCode), m_value1(value1), m_value2(value2) {}

    // Stored data: picture code (u16), two values (i32).
    void SerializeRefs(CArchive& ar, std::uint16_t major, std::uint16_t minor);

    std::uint16_t m_pictureCode = 5;
    std::int32_t m_value1 = -1;
    std::int32_t m_value2 = -1;
};
