#pragma once
// The check-in station's measuring control, the rich-edit 2.0 kind: the
// system's rich-edit control with its fixed default character format
// (Arial Narrow, 10 points, black, no effects) and 32 tab stops every 360
// twips, which takes contents streamed in from a file (shown black on white
// unless their own formatting is kept) and streams them back out as RTF.
//
// In the station the rich-text renderer takes its contents' format from the
// contents themselves (RTF when they begin with "{\rtf") and replaces tokens
// through this control: whole words only, inserted as text, never as RTF.

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

#include "ballot/RtfFormatCtrl.h"

class COleRtfFormatCtrl : public CRtfFormatCtrl {
    Q_OBJECT

public:
    explicit COleRtfFormatCtrl(QWidget* parent = nullptr);

    // Replaces the contents by the rest of file, read in blocks, as format
    // (SF_TEXT or SF_RTF). Unless keepFormatting, the whole text then gets
    // black on white. Returns the number of bytes read.
    long StreamIn(std::istream& file, int format, bool keepFormatting);
    // Writes the contents to file as RTF; returns the number of bytes written.
    long StreamOut(std::ostream& file) const;
    std::string StreamOutRtf() const;

    // Replaces each whole-word occurrence of token (any case), searching
    // down from the end of the previous replacement, by replacement as text.
    // Returns the number of replacements.
    int ReplaceWholeWords(const std::string& token, const std::string& replacement);

    // SF_RTF when the first bytes of contents (at most 128) begin with "{\rtf",
    // else SF_TEXT.
    static int ChooseStreamFormat(std::string_view contents);

    // The station's token replacement in a renderer's contents: streamed into
    // a control, replaced there and streamed out as RTF. Nothing when the
    // token does not occur as a whole word.
    static std::optional<std::string> ReplaceTokenInContents(std::string_view contents, int format,
                                                             const std::string& token,
                                                             const std::string& replacement);
};
