#pragma once
// The shared reporting, transfer and viewer dialogs the check-in dialog opens
// (reports, results upload, audit viewer, ballot viewer, challenged voters).
// They belong to the reporting subsystem; each one that is built is entered
// in the table of SharedDialogs.cpp, the one place that enables its menu item
// and button. A command without an entry is shown disabled.

#include <functional>
#include <string>

class CElectionDoc;
class QWidget;

struct CSharedDialogContext {
    CElectionDoc* document;
    QWidget* parent;
    std::string printerPort;  // `PrinterComPort`
    bool printReverse;        // `PrintReverse`
};

// Runs the dialog of a command modally and frees it; null when the command's
// dialog is not available in this build.
using SharedDialogRunner = std::function<void(const CSharedDialogContext&)>;
SharedDialogRunner FindSharedDialog(int commandId);
