#pragma once
// Dialog 148: one ballot of the election shown over the administrator
// screen, in a chosen language, to be touched exactly as a voter would:
// marks, page turns and write-ins. Next on the last page ends it with IDOK;
// nothing is recorded, counted or logged as a vote. The ballot is built for
// this dialog as the document's current ballot (the administrator card's
// Level 1 and Level 2 name the precinct shown in its texts); the marks of a
// previous test go with the ballot it replaces.
//
// A ballot that cannot be built: "Error initializing ballot dialog: ..." in
// the audit log and a message box, then IDCANCEL (back to the ballot list).
// A failure while drawing or touching is a fatal error (card ejected, error
// screen); the dialog then ends with IDABORT, which ends readiness testing.

#include <QDialog>
#include <functional>
#include <string>

#include "ballot/BallotWindow.h"
#include "platform/qt/TouchSurface.h"
#include "terminal/BallotTouch.h"

class CElectionDoc;

class CBallotTestDlg : public CTouchSurface<QDialog>, public CBallotWindow {
public:
    enum { IDD = 148 };

    CBallotTestDlg(int ballotId, int languageId, CElectionDoc* document, QWidget* parent);

    // Covers the parent's client area and builds the ballot; false (and the
    // dialog ended with IDCANCEL) when it cannot be built.
    bool OnInitDialog();
    void OnLButtonDown(QPoint point) override;
    void OnLButtonUp(QPoint point) override;
    // IDOK (finished on the last page), IDCANCEL (not built) or IDABORT (a fatal error).
    int DoModal();

    CBallotTouch& Touch() { return m_touch; }
    const std::string& GetLastError() const { return m_strError; }

    // CBallotWindow
    void InvalidateRect(const QRect& rect, bool erase) override;
    void SetCapture() override {}
    void ReleaseCapture() override {}
    QRect GetClientRect() const override { return rect(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // A touch on the ballot, unless the test failed already: the ballot
    // handed to handle; its failure (and a missing ballot) reported.
    void TakeTouch(const std::function<void(CBallot& ballot)>& handle);
    void Fail(const std::string& text);

    int m_ballotId;
    int m_languageId;
    CElectionDoc* m_document;
    CBallotTouch m_touch;
    std::string m_strError;
    bool m_failed = false;
};
