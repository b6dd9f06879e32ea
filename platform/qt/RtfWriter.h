#pragma once
// Writes a QTextDocument as RTF in the form the reader takes back: a font and
// a colour table built from what the text uses, one \pard paragraph each with
// its alignment, indents, spacing and tab stops, runs with their character
// formats, and pictures as their picture groups. Text is Windows-1252 with
// \'hh for bytes above 0x7F and \uN (one fallback '?') for what the code page
// lacks; text in a Symbol-charset font is written in that font's encoding.

#include <string>

class QTextDocument;

class CRtfWriter {
public:
    static std::string Write(const QTextDocument& doc);
};
