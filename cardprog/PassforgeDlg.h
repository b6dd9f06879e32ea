#pragma once
// The tool's main window (dialog 102, "Passforge"). Before it shows, its
// start loop reads the settings, opens the card reader and loads the card
// data file, offering the setup dialog until all three succeed or the worker
// gives up. Then it shows the election's date and title and polls once a
// second for a registration file; each one found opens the card entry dialog
// with the precinct and party it names and is deleted once its card is
// written or the worker cancels the dialog; a request whose card could not
// be written (reader or card failure) stays for the next poll. Manual
// opens the entry dialog for card after card; Setup changes the settings and
// runs the start loop again.
//
// The poll is a one-shot timer restarted by each handler, so no second poll
// starts while a dialog is open. The reader stays open from a successful
// start until the window closes.

#include <QDialog>
#include <QTimer>
#include <cstdint>
#include <string>

#include "cardprog/data/CardData.h"
#include "cardprog/data/PassforgeSettings.h"

class QLabel;

class CPassforgeDlg : public QDialog {
public:
    enum {
        IDD = 102,
        IDC_ELECTION_DATE = 1015,
        IDC_ELECTION_TITLE = 1016,
        IDC_MANUAL = 1027,
        IDC_SETUP = 1028,
        IDC_STATUS = 1033,
        kPollTimer = 112,
    };

    explicit CPassforgeDlg(QWidget* parent = nullptr);
    ~CPassforgeDlg() override;

    // Runs the start loop, shows the election and starts polling. False when
    // the worker gave up: the program ends without showing the window.
    bool OnInitDialog();

    // The start loop; false when the worker cancelled.
    bool StartSession();
    void LoadSettings();
    void LoadDataFile();

    void OnTimer();
    void OnManual();
    void OnSetup();

    const CCardData& CardData() const { return m_data; }
    const CPassforgeSettings& Settings() const { return m_settings; }
    std::int32_t* ReaderSlot() { return &m_hReader; }

    // The poll interval (1000 ms; tests shorten it).
    void SetPollInterval(int milliseconds) { m_pollInterval = milliseconds; }
    bool IsPolling() const { return m_timer.isActive(); }
    std::string StatusText() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Runs the setup dialog; a failure to show it is reported and counts as
    // Cancel.
    int RunSetupDialog();
    void ShowElection();
    void SetStatus(const std::string& status);
    void StartWaiting();
    void CloseReader();

    CCardData m_data;
    CPassforgeSettings m_settings;
    std::int32_t m_hReader = 0;
    QTimer m_timer;
    int m_pollInterval = 1000;
    QLabel* m_date;
    QLabel* m_title;
    QLabel* m_status;
};
