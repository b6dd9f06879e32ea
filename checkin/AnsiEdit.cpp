/*
 * Keeps a line edit's text within Windows-1252 and converts it to and from bytes.
 */
#include "checkin/AnsiEdit.h"

#include <QLineEdit>

#include "platform/Windows1252.h"
#include "platform/qt/AnsiText.h"

namespace {

bool HasWindows1252(char16_t c) {
    // A '?' also marks a failed conversion, so a real one is let through first.
    return c == u'?' || UnicodeToWindows1252(c) != '?';
}

}  // namespace

QValidator::State CWindows1252Validator::validate(QString& input, int&) const {
    for (QChar c : input) {
        if (!HasWindows1252(c.unicode()))
            return Invalid;
    }
    return Acceptable;
}

void MakeAnsiEdit(QLineEdit* edit, int maxChars) {
    edit->setMaxLength(maxChars);
    // The edit is the validator's parent and deletes it.
    edit->setValidator(new CWindows1252Validator(edit));
}

std::string AnsiText(const QLineEdit* edit) {
    return WidgetTextToAnsi(edit->text());
}

void SetAnsiText(QLineEdit* edit, const std::string& text) {
    edit->setText(AnsiToQString(text));
}
