#pragma once
// The voter's ballot (view state 3): the document builds the voter's ballot
// for this view; the view draws it, turns touches into marks and page
// turns, asks for the name of every line of a marked write-in on the touch
// keyboard, and - on Next from the last page - runs the record-vote dialog.
// After a recorded or cancelled ballot it shows the exit screen (state 4)
// for at least the exit time and ejects the card; after a failure the
// terminal stays on the error screen and the card is not ejected again.
//
// A write-in line shows the name through the election's wrapper text
// (BF_WriteInWrapper, one "%s"); a write-in whose name is left empty, or
// whose dialog ended any way but OK, is unmarked and shows blank lines again,
// so a ballot never holds a marked write-in without a name. The touch itself
// is taken by CBallotTouch, the same code the readiness test ballot uses.

#include <functional>
#include <string>

#include "ballot/BallotWindow.h"
#include "terminal/BallotTouch.h"
#include "terminal/TouchFormView.h"

class CBallot;
class QPainter;

class CBallotView : public CTouchFormView {
public:
    enum { IDD = 104 };

    explicit CBallotView(QWidget* parent = nullptr);
    ~CBallotView() override;

    void OnInitialUpdate() override;
    void OnDraw(QPainter& painter, const RECT& update) override;
    void OnLButtonDown(QPoint point) override;
    void OnLButtonUp(QPoint point) override;

    // A write-in line's text: the wrapper with the name for its one "%s"
    // ("%%" gives "%"; the name escaped when the wrapper is rich text). A
    // wrapper with no "%s", another conversion or a second one is not used:
    // the bare name is shown.
    static std::string WriteInLineText(const std::string& wrapper, const std::string& name);

    // Runs one write-in dialog set up for a line and returns its result, the
    // name typed left in the dialog (by default DoModal; tests answer in its
    // place). A dialog that throws counts as one that did not run.
    using WriteInRunner = CBallotTouch::WriteInRunner;
    void SetWriteInRunner(WriteInRunner runner) { m_writeInRunner = std::move(runner); }

    CBallot* GetBallot() const;
    std::string m_strError;

private:
    void FinishBallot();
    void ReportFailure(const std::string& text);

    WriteInRunner m_writeInRunner;
};
