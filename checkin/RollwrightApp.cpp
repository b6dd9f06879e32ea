#include "checkin/RollwrightApp.h"

#include <QApplication>
#include <cstring>

#include "cardlib/client/CardCalls.h"
#include "checkin/CheckInDlg.h"
#include "terminal/splash/SplashWnd.h"

bool CRollwrightApp::ShowSplashFor(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (arg.size() < 2 || (arg[0] != '-' && arg[0] != '/'))
            continue;
        const std::string name = arg.substr(1);
        if (strcasecmp(name.c_str(), "Embedding") == 0 || strcasecmp(name.c_str(), "Automation") == 0)
            return false;
    }
    return true;
}

bool CRollwrightApp::LogIn() {
    char name[24] = {};
    std::int32_t rights = kAdministratorRights;
    std::int32_t result = -1;
    try {
        result = CardCalls().IsAuthorized(&rights, name);
    } catch (...) {
        result = -1;
    }
    if (result != 0)
        return false;
    m_strUserName.assign(name, strnlen(name, sizeof name));
    return true;
}

int CRollwrightApp::InitInstance(const std::vector<std::string>& args) {
    if (!LogIn())
        return 1;
    CSplashWnd::EnableSplashScreen(ShowSplashFor(args));
    if (qApp)
        qApp->installEventFilter(this);
    CSplashWnd::ShowSplashScreen(nullptr);
    int status;
    {
        CCheckInDlg dialog(m_strUserName);
        // However the worker leaves the dialog, only a failed start is a failure.
        status = dialog.OnInitDialog() ? (dialog.exec(), 0) : 1;
        // A start that failed leaves the dialog unshown; the election it may
        // have opened is closed when the dialog goes.
    }
    CSplashWnd::HideSplashScreen();
    if (qApp)
        qApp->removeEventFilter(this);
    return status;
}

bool CRollwrightApp::eventFilter(QObject* watched, QEvent* event) {
    CSplashWnd::PreTranslateAppMessage(event);
    return QObject::eventFilter(watched, event);
}
