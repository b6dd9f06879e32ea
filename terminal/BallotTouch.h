#pragma once
// A touch on a ballot, for the voter's ballot screen (CBallotView) and the
// ballot the readiness test shows alike: the selection rules and the navigation bar
// get the press; on a write-in choice that the touch selected, the write-in
// dialog asks for each of its lines in turn (an empty name, Escape or a
// closed dialog takes the selection away again and blanks every line); a
// write-in that the touch deselected shows blank lines again. Lines show the
// name through the election's wrapper as the ballot view writes them.
//
// The write-in dialog's texts are read in the language given (the terminal's
// current ballot language).

#include <QPoint>
#include <functional>
#include <string>

class CBallot;
class CBallotWindow;
class CConsideration;
class CElectionDoc;
class CWriteInDlg;
class QWidget;

class CBallotTouch {
public:
    // Runs a prepared write-in dialog; its result (IDOK, IDCANCEL, or -1 or 3
    // for a dialog that failed).
    using WriteInRunner = std::function<int(CWriteInDlg& dialog)>;
    enum Result { kDone, kWriteInFailed };

    CBallotTouch(CElectionDoc& document, CBallotWindow& window, QWidget* dialogParent);

    // The dialog run for each line; by default its DoModal.
    void SetWriteInRunner(WriteInRunner runner) { m_runWriteIn = std::move(runner); }
    // Called once before the first write-in dialog opens, to paint the new
    // mark behind it.
    void SetPaintNow(std::function<void()> paint) { m_paintNow = std::move(paint); }

    // The touch-down at point on ballot. kWriteInFailed when the write-in
    // dialog failed (the caller reports "Error occurred in the write-in
    // dialog."). Database and assembly failures are thrown.
    Result OnTouchDown(CBallot& ballot, QPoint point, int languageId);

private:
    void BlankLines(CConsideration& choice, const std::string& wrapper);
    // The runner's answer; -1 when the dialog could not be shown.
    int RunWriteIn(CWriteInDlg& dialog);

    CElectionDoc& m_document;
    CBallotWindow& m_window;
    QWidget* m_dialogParent;
    WriteInRunner m_runWriteIn;
    std::function<void()> m_paintNow;
};
