#pragma once
// The thirteen style arrays of a style sheet. Each owns its elements and
// writes or reads them in the class library's array form: count, one object
// record per element, the array's version words, then every element's data
// (which refers to elements of the arrays before it by index).

#include <QRect>
#include <cstdint>
#include <string>

#include "ballot/style/BevelStyle.h"
#include "ballot/style/ButtonStyle.h"
#include "ballot/style/ColorStyle.h"
#include "ballot/style/FontStyle.h"
#include "ballot/style/GridStyle.h"
#include "ballot/style/IssueGroupStyle.h"
#include "ballot/style/IssueStyle.h"
#include "ballot/style/PicStyle.h"
#include "ballot/style/PicTextStyle.h"
#include "ballot/style/SelectStyle.h"
#include "ballot/style/StyleArray.h"
#include "ballot/style/TextStyle.h"
#include "ballot/style/VoteBoxStyle.h"
#include "ballot/style/VoteStyle.h"
#include "election/util/ProgramVariant.h"

class QPaintDevice;

class CColorStyleArray : public CStyleArrayOf<CColorStyle> {
public:
    std::uint16_t AddStyle(COLORREF color);
    void Serialize(CArchive& ar);
};

class CBevelStyleArray : public CStyleArrayOf<CBevelStyle> {
public:
    std::uint16_t AddStyle(CColorStyle* edge1, CColorStyle* edge2, CColorStyle* edge3, CColorStyle* edge4,
                           CColorStyle* fifth, std::int16_t kindFlags, std::int16_t sides, std::int16_t sideWidth,
                           std::int16_t topWidth, std::int16_t inset, std::int32_t cornerLines);
    // Version 1.0 sheets gain a bevel of colours 1, 2, 3, 4 and 3.
    void SerializeRefs(CArchive& ar, const CColorStyleArray& colors);
};

class CGridStyleArray : public CStyleArrayOf<CGridStyle> {
public:
    std::uint16_t AddStyle(CColorStyle* background, CColorStyle* foreground, CBevelStyle* bevel,
                           std::uint16_t kind, std::uint16_t sides, std::uint16_t sideBand, std::uint16_t topBand,
                           std::int32_t outline, std::int32_t marginFill, std::uint16_t inset,
                           CGridStyle::Edges padding, CGridStyle::Edges margins);
    // Sheets of version 1.1 and before gain a frameless grid of colour 3
    // with bevel 57.
    void SerializeRefs(CArchive& ar, const CColorStyleArray& colors, const CBevelStyleArray& bevels);
};

class CFontStyleArray : public CStyleArrayOf<CFontStyle> {
public:
    std::uint16_t AddStyle(CColorStyle* color, const std::string& faceName, std::int16_t size,
                           std::uint16_t sizeMode, std::uint16_t percentage, bool bold, bool italic, bool underline,
                           bool strikeOut, std::uint8_t lowBits);
    // Version 1.0 sheets gain "Arial" 14 in colour 10.
    void SerializeRefs(CArchive& ar, const CColorStyleArray& colors);
    // Realises every font for device and the reference rectangle.
    void CreateFonts(const QPaintDevice& device, const QRect& reference);
};

class CTextStyleArray : public CStyleArrayOf<CTextStyle> {
public:
    std::uint16_t AddStyle(CGridStyle* grid, CFontStyle* font, std::uint16_t alignment, std::int32_t clipToText,
                           std::int32_t wordWrap, std::uint16_t spareWord);
    // Version 1.0 sheets gain a text of grid 55 and font 48, top centre.
    void SerializeRefs(CArchive& ar, const CGridStyleArray& grids, const CFontStyleArray& fonts);
};

class CSelectStyleArray : public CStyleArrayOf<CSelectStyle> {
public:
    void SerializeRefs(CArchive& ar, const CTextStyleArray& texts);
};

class CPicStyleArray : public CStyleArrayOf<CPicStyle> {
public:
    void Serialize(CArchive& ar);
};

class CPicTextStyleArray : public CStyleArrayOf<CPicTextStyle> {
public:
    void SerializeRefs(CArchive& ar, const CPicStyleArray& pictures, const CTextStyleArray& texts);
};

class CButtonStyleArray : public CStyleArrayOf<CButtonStyle> {
public:
    void SerializeRefs(CArchive& ar, const CPicTextStyleArray& faces);
};

class CVoteBoxStyleArray : public CStyleArrayOf<CVoteBoxStyle> {
public:
    // The check-in station stores one more value per vote box.
    void SerializeRefs(CArchive& ar, const CSelectStyleArray& selects, ProgramVariant variant);
};

class CVoteStyleArray : public CStyleArrayOf<CVoteStyle> {
public:
    void SerializeRefs(CArchive& ar, const CGridStyleArray& grids, const CSelectStyleArray& selects,
                       const CVoteBoxStyleArray& voteBoxes);
};

class CIssueStyleArray : public CStyleArrayOf<CIssueStyle> {
public:
    void SerializeRefs(CArchive& ar, const CGridStyleArray& grids, const CTextStyleArray& texts,
                       const CVoteStyleArray& votes);
};

class CIssueGroupStyleArray : public CStyleArrayOf<CIssueGroupStyle> {
public:
    void SerializeRefs(CArchive& ar, const CTextStyleArray& texts, const CIssueStyleArray& issues);
};
