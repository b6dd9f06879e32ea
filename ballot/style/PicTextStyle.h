#pragma once
// A picture with a text; a button face takes its text style (and through it
// the frame and background). The picture and placement are only kept.

#include <cstdint>

#include "platform/Object.h"

class CPicStyle;
class CPicStyleArray;
class CTextStyle;
class CTextStyleArray;

class CPicTextStyle : public CObject {
    DECLARE_SERIAL(CPicTextStyle)
public:
    static constexpr const char* kStyleName = "picture-text";

    CPicTextStyle() = default;
    CPicTextStyle(CPicStyle* picture, CTextStyle* text, std::int32_t placement)
        : m_picture(picture), m_text(text), m_placement(placement) {}

    // Stored data: picture, text (i16 indexes), placement (i32).
    void SerializeRefs(CArchive& ar, const CPicStyleArray& pictures, const CTextStyleArray& texts,
                       std::uint16_t major, std::uint16_t minor);

    CPicStyle* m_picture = nullptr;
    CTextStyle* m_text = nullptr;
    std::int32_t m_placement = 0;
};
