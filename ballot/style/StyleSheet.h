#pragma once
// A style sheet: the ballot-wide style and the thirteen style arrays, read
// from and written to the style sheet file ("layout.sty") in the class
// library's archive format. The check-in station's sheets carry two more
// ballot-style values and one more value per vote box, so a sheet is read
// and written for one program variant.

#include <QRect>
#include <QSize>
#include <cstdint>
#include <string>

#include "ballot/style/BallotStyle.h"
#include "ballot/style/StyleArrays.h"
#include "election/util/ProgramVariant.h"
#include "platform/MulDiv.h"

class CStyleSheet {
public:
    // The rectangle the fonts of a sheet are realised against when it is
    // read: a relative size is then the percentage in pixels.
    static QRect FontReference() { return QRect(0, 0, 100, 100); }

    explicit CStyleSheet(ProgramVariant variant = GetProgramVariant()) : m_variant(variant) {}
    CStyleSheet(const CStyleSheet&) = delete;
    CStyleSheet& operator=(const CStyleSheet&) = delete;

    ProgramVariant GetVariant() const { return m_variant; }

    // Writes or reads everything in file order: the thirteen arrays, each
    // given the arrays it refers to, then the ballot style. When reading,
    // the fonts are realised for the 96-dpi measuring device as soon as
    // the font array is read. A damaged sheet raises the archive exception.
    void Serialize(CArchive& ar);

    // Reads the file at path into this sheet. The file is read whole into a
    // fresh sheet that replaces this one only when all of it was read, so a
    // failure leaves the sheet as it was. A file that cannot be opened or
    // read raises the file exception (cause, path); a damaged one (a bad
    // count, index, reference or class, a cut, bytes after the ballot style)
    // the archive exception.
    void Load(const std::string& path);
    // The same from bytes held in memory; fileName is what errors name.
    void LoadFromBytes(const std::string& bytes, const std::string& fileName);

    // Writes the sheet to path (created or emptied first). A failure raises
    // the file exception.
    void Save(const std::string& path);
    // The bytes Save writes.
    std::string SaveToBytes();

    // Empties the thirteen arrays; the ballot style keeps its values, but
    // no longer refers to any style.
    void RemoveAll();

    // Fits a template sheet to an election: follows the ballot style to its
    // section style, that section's issue style for issues with a section
    // header, its vote style and that vote style's vote box, scales the box
    // width and height by the 16.16 fixed-point scale (MulDiv, rounded),
    // and takes the layout values (SetLayout checks them against screen).
    // A chain that breaks, or a size that does not fit, raises CAPPException
    // and changes nothing.
    void AdjustForElection(const CBallotLayoutValues& layout, std::int32_t scale, const QSize& screen);

    CBallotStyle m_ballotStyle;
    CColorStyleArray m_colors;
    CBevelStyleArray m_bevels;
    CGridStyleArray m_grids;
    CFontStyleArray m_fonts;
    CTextStyleArray m_texts;
    CSelectStyleArray m_selects;
    CPicStyleArray m_pictures;
    CPicTextStyleArray m_picTexts;
    CButtonStyleArray m_buttons;
    CVoteBoxStyleArray m_voteBoxes;
    CVoteStyleArray m_votes;
    CIssueStyleArray m_issues;
    CIssueGroupStyleArray m_issueGroups;

private:
    void Swap(CStyleSheet& other) noexcept;

    ProgramVariant m_variant;
};
