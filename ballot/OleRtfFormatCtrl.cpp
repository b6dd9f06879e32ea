/*
 * Moves text in and out of a rich-edit control as streams and replaces whole words in it.
 * ReplaceTokenInContents joins the steps: a temporary control takes the contents with their
 * formatting, ReplaceWholeWords edits its document, and the result is written as RTF, but only if
 * something was replaced.
 */
#include "ballot/OleRtfFormatCtrl.h"

#include <QTextCursor>
#include <QTextDocument>
#include <istream>
#include <ostream>
#include <sstream>

#include "platform/qt/AnsiText.h"
#include "platform/qt/RtfWriter.h"

namespace {

constexpr std::size_t kStreamBlock = 4096;
constexpr std::size_t kFormatProbe = 128;

}  // namespace

COleRtfFormatCtrl::COleRtfFormatCtrl(QWidget* parent) : CRtfFormatCtrl(parent) {}

long COleRtfFormatCtrl::StreamIn(std::istream& file, int format, bool keepFormatting) {
    std::string contents;
    char block[kStreamBlock];
    // The last block may fall short: for 5000 bytes the second read fails, yet gcount gives 904,
    // which must still be appended.
    while (file.read(block, sizeof block) || file.gcount() > 0)
        contents.append(block, static_cast<std::size_t>(file.gcount()));
    // Counted before the zero bytes are stripped, so the result includes them.
    const long read = static_cast<long>(contents.size());
    // A renderer's contents end in a zero byte that is no text.
    while (!contents.empty() && contents.back() == '\0')
        contents.pop_back();
    CRtfFormatCtrl::StreamIn(contents, format);
    if (!keepFormatting) {
        QTextCursor all(document());
        all.select(QTextCursor::Document);
        QTextCharFormat colours;
        colours.setForeground(Qt::black);
        colours.setBackground(Qt::white);
        all.mergeCharFormat(colours);
    }
    return read;
}

std::string COleRtfFormatCtrl::StreamOutRtf() const {
    return CRtfWriter::Write(*document());
}

long COleRtfFormatCtrl::StreamOut(std::ostream& file) const {
    const std::string rtf = StreamOutRtf();
    for (std::size_t at = 0; at < rtf.size(); at += kStreamBlock)
        file.write(rtf.data() + at, static_cast<std::streamsize>(std::min(kStreamBlock, rtf.size() - at)));
    return static_cast<long>(rtf.size());
}

int COleRtfFormatCtrl::ReplaceWholeWords(const std::string& token, const std::string& replacement) {
    if (token.empty())
        return 0;
    const QString find = AnsiToQString(token);
    const QString text = AnsiToQString(replacement);
    int count = 0;
    QTextCursor from(document());
    for (;;) {
        // Without the case-sensitive flag the search matches either case.
        QTextCursor found = document()->find(find, from, QTextDocument::FindWholeWords);
        if (found.isNull())
            break;
        found.insertText(text);
        // Going on behind the inserted text keeps a replacement that contains the token from being
        // found again without end.
        from = found;  // after the replacement
        ++count;
    }
    return count;
}

int COleRtfFormatCtrl::ChooseStreamFormat(std::string_view contents) {
    const std::string_view probe = contents.substr(0, std::min(kFormatProbe, contents.size()));
    // Contents shorter than five bytes, or empty, cannot match and count as text.
    return probe.substr(0, 5) == "{\\rtf" ? SF_RTF : SF_TEXT;
}

std::optional<std::string> COleRtfFormatCtrl::ReplaceTokenInContents(std::string_view contents, int format,
                                                                     const std::string& token,
                                                                     const std::string& replacement) {
    COleRtfFormatCtrl ctrl;
    std::istringstream in{std::string(contents)};
    // The formatting is kept because the RTF written out below is meant to take the place of the
    // contents.
    ctrl.StreamIn(in, format, true);
    if (ctrl.ReplaceWholeWords(token, replacement) == 0)
        return std::nullopt;
    return ctrl.StreamOutRtf();
}
