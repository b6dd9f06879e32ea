#pragma once
// Test mode's card dialog (template 101): with no reader attached, reading a
// card asks a person for the card record instead. OK checks that the number
// fields hold numbers (ByAccLevel 0 to 255) and keeps the dialog open until
// they do; whichever way the dialog ends, its field values are the card's
// (after Cancel, the initial values).

#include <QDialog>
#include <string>

#include "cardlib/CardRecord.h"

class QLineEdit;

class CTestCardInfoDialog : public QDialog {
public:
    enum { IDD = 101 };
    explicit CTestCardInfoDialog(QWidget* parent = nullptr);

    // The dialog's fields (data exchange), with their initial values.
    struct Fields {
        int type = 1;
        std::string id = "01234567890";
        int party = -1;
        int level1 = 1;
        int level2 = -1;
        int level3 = -1;
        std::string pin = "8391";
        int byAccLevel = 48;  // '0'
        // The record the fields stand for: ID cut to 12 characters and PIN
        // to 4, NUL-padded.
        CCardRecord Record() const;
    };
    const Fields& Values() const { return m_fields; }

    // Runs the dialog modally; without an application object it answers as
    // Cancel.
    static CCardRecord Ask(QWidget* parent);

    void accept() override;

private:
    // Copies the controls into the fields; false (with a message, focus on
    // the bad control) when a number field does not hold an allowed number.
    bool TakeControls();
    QLineEdit* Edit(int id) const;

    Fields m_fields;
};
