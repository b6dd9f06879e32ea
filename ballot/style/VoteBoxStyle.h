#pragma once
// A vote box: the text styles and marks of its three states and its sizes.

#include <array>
#include <cstdint>
#include <string>

#include "election/util/ProgramVariant.h"
#include "platform/Object.h"

class CSelectStyle;
class CSelectStyleArray;

class CVoteBoxStyle : public CObject {
    DECLARE_SERIAL(CVoteBoxStyle)
public:
    static constexpr const char* kStyleName = "vote-box";

    CVoteBoxStyle() = default;

    // Mark 1 for state 1, mark 2 for state 2, mark 0 for any other state.
    const std::string& GetMark(int state) const;

    // Stored data: select style index (i16), the three marks (strings), box
    // area width, box width, box height (u16); in the check-in station a
    // further i32.
    void SerializeRefs(CArchive& ar, const CSelectStyleArray& selects, std::uint16_t major, std::uint16_t minor,
                       ProgramVariant variant);

    CSelectStyle* m_select = nullptr;
    std::array<std::string, 3> m_marks{"x", "o", "x"};
    std::uint16_t m_boxAreaWidth = 40;  // width a consideration reserves for its vote box
    std::uint16_t m_boxWidth = 20;      // the mark box, centred in the vote box
    std::uint16_t m_boxHeight = 20;
    // Stored only by the check-in station, which uses it nowhere else.
    std::int32_t m_checkInValue = 1;
};
