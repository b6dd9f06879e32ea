#pragma once
// Reads the rich text that election data holds into a QTextDocument: groups and
// escapes, the Windows-1252 code page with \'hh, \uN with \ucN, the font and
// colour tables (Symbol-charset text mapped to Unicode), character formats,
// paragraph formats with indents, spacing and tab stops, ignorable
// destinations, pictures and embedded objects (shown as their result picture,
// never started). A malformed document gives what could be read before the
// fault; nothing in the bytes can make the reader index outside them, nest
// without bound or reserve more than the limits below.

#include <QString>
#include <cstddef>
#include <string_view>

class QTextDocument;
class QTextCharFormat;

struct RtfReadOptions {
    // The face of text whose font the document's font table does not name.
    QString defaultFace = QStringLiteral("Times New Roman");
};

class CRtfReader {
public:
    // Groups nested deeper than this are dropped with their contents.
    static constexpr int kMaxGroupDepth = 100;
    // Picture data kept per picture; a larger picture keeps only its stated size.
    static constexpr std::size_t kMaxPictureBytes = 16u << 20;
    // The largest stated picture side, in twips (about 23 inches).
    static constexpr int kMaxPictureTwips = 32767;

    explicit CRtfReader(RtfReadOptions options = {});

    // Replaces doc's contents with the document in rtf. Returns false, and reads
    // the bytes as ANSI text in the document's default font, when they do not
    // begin with "{\rtf".
    bool Read(std::string_view rtf, QTextDocument& doc) const;

    // Replaces doc's contents with ANSI text: each line end (CR LF, CR or LF)
    // starts a paragraph, a zero byte ends the text. Every character takes format.
    static void ReadText(std::string_view text, QTextDocument& doc, const QTextCharFormat& format);

private:
    RtfReadOptions m_options;
};
