/*
 * Reports a caught exception in an OK-only box and ignores the answer.
 */
#include "cardprog/PassforgeReport.h"

#include "platform/Exception.h"
#include "platform/MessageBox.h"

void ReportException(const CException& e) {
    PlatformMessageBox(e.GetMessage(), kPassforgeCaption, MB_OK | MB_ICONERROR);
}
