#pragma once
// A consideration: its frame, its state texts, its vote box and the texts of
// its lines.

#include <cstdint>

#include "platform/Object.h"

class CGridStyle;
class CGridStyleArray;
class CSelectStyle;
class CSelectStyleArray;
class CVoteBoxStyle;
class CVoteBoxStyleArray;

class CVoteStyle : public CObject {
    DECLARE_SERIAL(CVoteStyle)
public:
    static constexpr const char* kStyleName = "vote";

    CVoteStyle() = default;

    // Stored data: eight i16 indexes in the order of the members below.
    void SerializeRefs(CArchive& ar, const CGridStyleArray& grids, const CSelectStyleArray& selects,
                       const CVoteBoxStyleArray& voteBoxes, std::uint16_t major, std::uint16_t minor);

    CGridStyle* m_grid = nullptr;
    CSelectStyle* m_title = nullptr;
    CSelectStyle* m_header = nullptr;
    CSelectStyle* m_footer = nullptr;
    CVoteBoxStyle* m_voteBox = nullptr;
    CSelectStyle* m_line = nullptr;       // each line of the consideration
    CSelectStyle* m_byLine = nullptr;     // a line's by-line
    CSelectStyle* m_separator = nullptr;  // above every line but the first
};
