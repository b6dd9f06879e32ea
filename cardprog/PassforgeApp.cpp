/*
 * Keeps the dialog on the stack, so its destructor closes the reader before InitInstance returns.
 */
#include "cardprog/PassforgeApp.h"

#include "cardprog/PassforgeDlg.h"

int CPassforgeApp::InitInstance() {
    CPassforgeDlg dialog;
    if (!dialog.OnInitDialog())
        return 1;
    dialog.exec();
    return 0;
}
