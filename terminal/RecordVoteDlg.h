#pragma once
// The end of the voter's ballot (dialog 136): record the ballot, return to
// it, or - through a button that a touch of the screen's top-left corner
// shows and hides again, for the poll worker - cancel it.
//
// Recording turns the marks of the ballot into one ballot record: for every
// issue in ballot order, one vote bit per position that is not a write-in
// (0 for a position whose choice is left off the ballot) and one write-in
// entry per line of every selected write-in. While the election is counting
// (poll status 5) the voter's card is disabled first; then the record is
// appended to both copies of the results file and the protected counter
// moves. In pre-election (status 4, test counting) the card stays as it is.
// In any other status nothing is stored and the failure path reports "The
// polls are not open.": a ballot cast after the polls have closed would never
// be counted and its card would stay usable.
//
// Cancelling cancels the card while counting, sets the ballot-cancelled flag
// and notes the cancel in the audit log.
//
// Results of DoModal:
//   IDOK     the ballot was recorded or cancelled: the caller shows the exit
//            screen and ejects the card;
//   IDCANCEL the voter returned to the ballot;
//   IDABORT  a failure was reported (the terminal is on the error screen
//            with the card ejected): the caller neither shows the exit
//            screen nor ejects the card again.

#include <QDialog>
#include <memory>
#include <string>

#include "ballot/BallotWindow.h"
#include "platform/qt/TouchSurface.h"

class CBallot;
class CBallotRecord;
class CButtonElement;
class CColorStyle;
class CElectionDoc;
class CGridStyle;
class CTextElement;
class CTextStyle;
struct CCardInfo;

class CRecordVoteDlg : public CTouchSurface<QDialog>, private CBallotWindow {
public:
    enum {
        IDD = 136,
        IDC_RECORD = 1053,
        IDC_REVIEW = 1054,
        IDC_CANCEL_BALLOT = 1063,
        IDC_MESSAGE = 1066,
    };
    // The corner a poll worker touches to show or hide the cancel button:
    // (0, 0) included to (kCornerSize, kCornerSize) excluded.
    static constexpr int kCornerSize = 40;

    // document: the open election. ballot: the ballot to record; null takes
    // the document's current ballot. The dialog covers the parent's window,
    // or the terminal's frame when there is no parent.
    explicit CRecordVoteDlg(CElectionDoc* document, QWidget* parent = nullptr, CBallot* ballot = nullptr);
    ~CRecordVoteDlg() override;

    // Builds the dialog and runs it: IDOK, IDCANCEL or IDABORT (above).
    int DoModal();

    void OnInitDialog();
    // A touch at point (client coordinates) and its release.
    void OnLButtonDown(QPoint point) override;
    void OnLButtonUp(QPoint point) override;

    // True while no consideration of the ballot is marked.
    bool IsBallotBlank() const;
    // True when recorded; false when a failure was reported.
    bool RecordBallot();
    // True when cancelled; false when a failure was reported.
    bool CancelBallot();
    void ToggleCancelButton();

    // The record's vote bits and write-ins from the ballot's marks; issues of
    // rule kind 5 are first mirrored into their group's hidden copies. A
    // consideration out of its place, a selected write-in without a line or
    // with an empty line: the internal error.
    static void AddVotes(CBallot& ballot, CBallotRecord& record);
    // The record's ids, flags and challenged-voter block from the card.
    static void InitRecord(CBallotRecord& record, int ballotId, const CCardInfo& card, bool challenged);

    CButtonElement* GetRecordButton() const { return m_recordButton.get(); }
    CButtonElement* GetReviewButton() const { return m_reviewButton.get(); }
    CButtonElement* GetCancelButton() const { return m_cancelButton.get(); }
    const std::string& GetMessage() const { return m_message; }
    // True once a failure went to the fatal path while the dialog ran.
    bool FatalReported() const { return m_fatal; }

    std::string m_strError;

protected:
    void paintEvent(QPaintEvent* event) override;
    void reject() override;

private:
    // CBallotWindow, for the elements.
    void InvalidateRect(const QRect& rect, bool erase) override;
    void SetCapture() override {}
    void ReleaseCapture() override {}
    QRect GetClientRect() const override;

    CBallot* Ballot() const;
    void CoverFrame();
    QRect AreaOf(int id) const;
    void MakeMessageStyles();
    // Shows text as the message at once (it stays while the card works).
    void ShowMessage(const std::string& text);
    // Keeps the text, writes it to the audit log when asked, and takes the
    // voter-side fatal path.
    void ReportFailure(const std::string& text, bool audit);
    // Ends the dialog after a touch: result, or IDABORT after a failure.
    void Finish(int result);

    CElectionDoc* m_document;
    CBallot* m_ballot;
    bool m_initialised = false;
    bool m_fatal = false;
    std::string m_message;
    std::unique_ptr<CButtonElement> m_recordButton;
    std::unique_ptr<CButtonElement> m_reviewButton;
    std::unique_ptr<CButtonElement> m_cancelButton;
    std::unique_ptr<CTextElement> m_messageText;
    std::unique_ptr<CColorStyle> m_color;
    std::unique_ptr<CGridStyle> m_grid;
    std::unique_ptr<CTextStyle> m_textStyle;
};
