#include "checkin/SharedDialogs.h"

#include <map>

// Command ids of the check-in dialog's menu.
namespace {

enum {
    ID_REPORT = 32775,             // CReportingDlg (document, printer port, print order)
    ID_TRANSFER = 32776,           // CUploadResultsDlg (document); no audit entry of the station's own
    ID_AUDIT = 32778,              // CViewAuditDlg
    ID_VIEW_BALLOTS = 32779,       // CBallotResultDlg on the station's template 513
    ID_CHALLENGED_VOTERS = 32781,  // CChallengedVotersDlg
};

// The reporting subsystem's dialogs enter here as they are built, e.g.
//   {ID_REPORT, [](const CSharedDialogContext& c) {
//        CReportingDlg dialog(c.document, c.printerPort, c.printReverse, c.parent);
//        dialog.exec(); }},
const std::map<int, SharedDialogRunner>& Table() {
    static const std::map<int, SharedDialogRunner> table = {};
    return table;
}

}  // namespace

SharedDialogRunner FindSharedDialog(int commandId) {
    auto found = Table().find(commandId);
    return found == Table().end() ? SharedDialogRunner{} : found->second;
}
