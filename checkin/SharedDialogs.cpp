#include "checkin/SharedDialogs.h"

#include <map>

#include "reporting/transfer/UploadResultsDlg.h"
#include "reporting/ui/BallotResultDlg.h"
#include "reporting/ui/ChallengedVotersDlg.h"
#include "reporting/ui/ReportingDlg.h"
#include "reporting/ui/ViewAuditDlg.h"

// Command ids of the check-in dialog's menu.
namespace {

enum {
    ID_REPORT = 32775,
    ID_TRANSFER = 32776,
    ID_AUDIT = 32778,
    ID_VIEW_BALLOTS = 32779,
    ID_CHALLENGED_VOTERS = 32781,
};

// The report prints at the station's printer port in its print order; its
// print dialog audits "Results report printed" itself once the report is out.
void RunReporting(const CSharedDialogContext& c) {
    CReportingDlg dialog(c.document, c.printerPort, c.printReverse);
    dialog.DoModal();
}

// The upload sends the terminals' files the station has loaded; the station
// writes no audit entry of its own for it.
void RunUpload(const CSharedDialogContext& c) {
    CUploadResultsDlg dialog(*c.document, c.parent);
    dialog.DoModal();
}

void RunViewAudit(const CSharedDialogContext& c) {
    CViewAuditDlg dialog(c.document, c.parent);
    dialog.DoModal();
}

// In the station the viewer takes its own layout (template 513).
void RunBallotResults(const CSharedDialogContext& c) {
    CBallotResultDlg dialog(c.document, c.parent);
    dialog.DoModal();
}

void RunChallengedVoters(const CSharedDialogContext& c) {
    CChallengedVotersDlg dialog(c.document, c.parent);
    dialog.DoModal();
}

const std::map<int, SharedDialogRunner>& Table() {
    static const std::map<int, SharedDialogRunner> table = {
        {ID_REPORT, RunReporting},
        {ID_TRANSFER, RunUpload},
        {ID_AUDIT, RunViewAudit},
        {ID_VIEW_BALLOTS, RunBallotResults},
        {ID_CHALLENGED_VOTERS, RunChallengedVoters},
    };
    return table;
}

}  // namespace

SharedDialogRunner FindSharedDialog(int commandId) {
    auto found = Table().find(commandId);
    return found == Table().end() ? SharedDialogRunner{} : found->second;
}
