#pragma once
// A touch on a shown ballot, as the voter's ballot screen and the readiness
// test take it: the selection rules and the navigation bar get the press;
// on a write-in choice that the touch selected, the write-in dialog asks for
// each of its lines in turn (a confirmed empty name takes the selection away
// again and blanks every line); a write-in that the touch deselected shows
// blank lines again.
//
// The write-in dialog's texts are read in the language given (the terminal's
// current ballot language). A host text is never a format: the wrapper and
// the headings are expanded through ExpandHostPattern.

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

    // The text of a write-in line holding name (the blank line for "").
    static std::string LineText(const std::string& wrapper, const std::string& name);

private:
    void BlankLines(CConsideration& choice, const std::string& wrapper);

    CElectionDoc& m_document;
    CBallotWindow& m_window;
    QWidget* m_dialogParent;
    WriteInRunner m_runWriteIn;
    std::function<void()> m_paintNow;
};
