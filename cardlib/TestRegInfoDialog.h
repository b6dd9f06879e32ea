#pragma once
// Test mode's registration dialog (template 102, "Voter Information"): with
// no reader attached, reading a challenged voter's registration block asks a
// person for its eight texts, all initially empty. Whichever way the dialog
// ends, its texts are the card's.

#include <QDialog>
#include <string>

#include "cardlib/CardRecord.h"

class CTestRegInfoDialog : public QDialog {
public:
    enum { IDD = 102 };
    explicit CTestRegInfoDialog(QWidget* parent = nullptr);

    // The block the texts stand for, each cut to its field's width and
    // NUL-padded.
    CRegistrationRecord Record() const;

    // Runs the dialog modally; without an application object it answers
    // with eight empty texts.
    static CRegistrationRecord Ask(QWidget* parent);
};
