#pragma once
// Edits whose text is stored as ANSI (Windows-1252) bytes: they take only
// characters the code page has, so a text of n characters is n bytes and a
// maximum length in characters is one in bytes.

#include <QValidator>
#include <string>

class QLineEdit;

class CWindows1252Validator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override;
};

// Limits the edit to maxChars characters of Windows-1252.
void MakeAnsiEdit(QLineEdit* edit, int maxChars);

// The edit's text as ANSI bytes.
std::string AnsiText(const QLineEdit* edit);
void SetAnsiText(QLineEdit* edit, const std::string& text);
