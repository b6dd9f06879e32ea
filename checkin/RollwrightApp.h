#pragma once
// The check-in station's application: the worker logs in with an access card
// and its PIN (the card library's dialog), the splash window shows, and the
// check-in dialog runs modally; the program ends when it closes.
//
// Exit status: 0 after the dialog closed normally, 1 when the login was
// refused or cancelled or the start failed.

#include <QObject>
#include <string>
#include <vector>

class CRollwrightApp : public QObject {
public:
    enum { kAdministratorRights = 4 };

    // args: the command line without the program name. The platform's
    // embedding and automation switches ("-Embedding", "-Automation", also
    // with '/') suppress the splash window.
    static bool ShowSplashFor(const std::vector<std::string>& args);

    // Logs in, shows the splash, runs the check-in dialog; the exit status.
    int InitInstance(const std::vector<std::string>& args);

    // Logs the worker in: true with m_strUserName set (the access card's ID
    // up to its first zero byte) when the library accepted an access card
    // and its PIN. Any failure of the library is a refusal.
    bool LogIn();

    std::string m_strUserName;

protected:
    // Offers every event to the splash window first (PreTranslateMessage).
    bool eventFilter(QObject* watched, QEvent* event) override;
};
