/*
 * Runs one audio vote inside a modal dialog and lends it the services of the terminal. DoModal
 * filters the application's key events, OnInitDialog builds the vote from the card and the ballot
 * data, and keypad characters and silence timeouts are then handed to it. The vote reaches the
 * terminal through the CAudioBallotHost overrides, which go to CCastwellApp. Cancel, window close,
 * a fatal error during the vote and the vote's own close request meet in End, where m_ended, also
 * set by a failed start, keeps the closing work from running twice.
 */
#include "terminal/AudiraDlg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>

#include "election/ui/ElectionDoc.h"
#include "election/util/APPException.h"
#include "platform/MessageBox.h"
#include "platform/WaveDevice.h"
#include "platform/qt/DialogTemplate.h"
#include "terminal/CastwellApp.h"
#include "terminal/IdleDriver.h"
#include "terminal/audio/AudioSettings.h"

namespace {

using Kind = CDialogTemplate::Kind;

CDialogTemplate Template517() {
    return CDialogTemplate(
        200, 110, "MS Sans Serif", 14,
        {
            {CAudiraDlg::IDC_FRAME, Kind::GroupBox, "", 10, 6, 180, 62},
            {CAudiraDlg::IDC_MAKER, Kind::CenteredText, "QUORVANE", 15, 20, 170, 12},
            {CAudiraDlg::IDC_FEATURE, Kind::CenteredText, "Audio voting for voters with impaired sight", 15, 40, 170, 20},
            {IDCANCEL, Kind::PushButton, "Cancel", 10, 78, 180, 22},
        },
        true, "Audira");
}

}  // namespace

CAudiraDlg::CAudiraDlg(CElectionDoc* document, QWidget* parent, std::shared_ptr<CWaveDevice> device,
                       std::chrono::milliseconds silence)
    : QDialog(parent), m_document(document), m_device(std::move(device)), m_silence(silence) {
    Template517().Build(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // Only the dialog takes keys: a focused button would act on Space or Enter.
    setFocusPolicy(Qt::StrongFocus);
    for (QWidget* child : findChildren<QWidget*>())
        child->setFocusPolicy(Qt::NoFocus);
    if (auto* cancel = qobject_cast<QPushButton*>(GetDlgItem(this, IDCANCEL))) {
        cancel->setAutoDefault(false);
        cancel->setDefault(false);
        QObject::connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    }
}

CAudiraDlg::~CAudiraDlg() {
    if (qApp)
        qApp->removeEventFilter(this);
    // Dropped before the members go: the vote was given this dialog as its host and m_timer as its
    // timer, and both are still whole here.
    m_vote.reset();
}

void CAudiraDlg::OnInitDialog() {
    CCastwellApp* app = CCastwellApp::Instance();
    try {
        if (!app || !m_document)
            ThrowInternalError();
        // Made inside the try, so an exception from making the device is reported like any other
        // failed start.
        if (!m_device)
            m_device = MakeAlsaWaveDevice(AudioDeviceName());
        // CAudioBallotHost is a private base, so the conversion has to be made here, in a member;
        // make_unique could not make it from *this.
        CAudioBallotHost& host = *this;
        m_vote = std::make_unique<CAudioVote>(*m_document, host, m_timer, m_device, app->GetMainFolder(), m_silence);
        const CCardInfo& card = *app->GetCardInfo();
        CAudioVoter voter;
        voter.ballotId = app->GetBallotId();
        voter.languageId = app->GetLanguageId();
        voter.level1 = card.Level1;
        voter.level2 = card.Level2;
        voter.level3 = card.Level3;
        voter.challenged = app->IsChallengeCard() != 0;
        voter.idNumber = card.IDNumber;
        voter.registrationText = card.RegText;
        m_vote->Start(voter);
    } catch (const CException& e) {
        FailToStart("Error loading the audio ballot: " + CaughtErrorText(e, 255));
    } catch (...) {
        FailToStart("Unknown error loading the audio ballot.");
    }
}

// With m_ended set, DoModal skips exec and returns IDCANCEL, and any later End returns at once.
void CAudiraDlg::FailToStart(const std::string& text) {
    m_ended = true;  // the dialog does not open; the error screen shows
    m_timer.Stop();
    // Dropped, not closed: closing a vote shows the exit screen and ejects the
    // card, and the fatal path below ejects it already.
    m_vote.reset();
    if (m_document)
        m_document->WriteAudit(text);
    if (CCastwellApp* app = CCastwellApp::Instance())
        app->ReportFatalError(text);
}

// Qt numbers the digit keys consecutively, so Key_7 gives '0' + 7 = '7'. The 0 for other keys is
// the null character, not the digit '0'; OnKeyDown drops it.
char CAudiraDlg::KeyCharacter(int qtKey) {
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
        return static_cast<char>('0' + (qtKey - Qt::Key_0));
    switch (qtKey) {
    case Qt::Key_Asterisk:
        return '*';
    case Qt::Key_NumberSign:
        return '#';
    case Qt::Key_Slash:
        return '/';
    default:
        return 0;
    }
}

bool CAudiraDlg::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return QDialog::eventFilter(watched, event);
    // The filter sits on the application and sees other windows' events too. Keys for a widget
    // outside this dialog, or for an object that is no widget, keep their normal handling.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || (widget != this && !isAncestorOf(widget)))
        return QDialog::eventFilter(watched, event);
    // Every key is the keypad's: none reaches a button or the dialog's own
    // Escape and Enter handling.
    if (type == QEvent::KeyPress) {
        // A held key repeats with count 2, which OnKeyDown drops: holding 5 down counts as one 5.
        auto* key = static_cast<QKeyEvent*>(event);
        OnKeyDown(KeyCharacter(key->key()), key->isAutoRepeat() ? 2 : 1);
    }
    return true;
}

void CAudiraDlg::OnKeyDown(char key, int repeatCount) {
    if (repeatCount != 1 || key == 0)
        return;
    m_lastKey = key;
    if (m_vote)
        m_vote->OnKeyDown(key, repeatCount);
}

void CAudiraDlg::OnTimer() {
    if (m_vote)
        m_vote->OnSilence();
}

void CAudiraDlg::End(int result) {
    if (m_ended)
        return;
    // Set before Close and done, which may lead back here. After Cancel, a queued OnClose finds
    // the flag set, so it can neither close the vote again nor turn IDCANCEL into IDOK.
    m_ended = true;
    m_timer.Stop();
    if (m_vote)
        m_vote->Close();
    done(result);
}

void CAudiraDlg::OnClose() { End(IDOK); }

void CAudiraDlg::OnCancel() { End(IDCANCEL); }

void CAudiraDlg::closeEvent(QCloseEvent* event) {
    OnClose();
    event->accept();
}

// Escape never reaches here (the keys are the keypad's); a close by the
// window manager does.
void CAudiraDlg::reject() { OnClose(); }

int CAudiraDlg::DoModal() {
    qApp->installEventFilter(this);
    OnInitDialog();
    int result = IDCANCEL;
    if (!m_ended) {
        CDialogTemplate::CenterOnScreen(this);
        CModalScope modal;
        result = exec();
    }
    // Until this runs, key events of the whole application pass through eventFilter.
    qApp->removeEventFilter(this);
    return result;
}

// ---- the terminal around the vote --------------------------------------

void CAudiraDlg::ReportFatalError(const std::string& text) {
    if (CCastwellApp* app = CCastwellApp::Instance())
        app->ReportFatalError(text);
    // The engine may be inside its own call: the dialog closes afterwards.
    QMetaObject::invokeMethod(this, [this] { OnClose(); }, Qt::QueuedConnection);
}

bool CAudiraDlg::IncrementProtectedCounter() {
    CCastwellApp* app = CCastwellApp::Instance();
    if (!app)
        ThrowInternalError();
    app->IncrementProtectedCounter();
    // Success is read from the view state, since the call's own result is not used; a missing
    // application throws instead of returning false.
    return app->GetViewState() != CCastwellApp::kError;  // its failure shows the error screen
}

void CAudiraDlg::SetBallotCancelled(bool cancelled) {
    if (CCastwellApp* app = CCastwellApp::Instance())
        app->SetBallotCancelled(cancelled);
}

std::int32_t* CAudiraDlg::CardReader() {
    CCastwellApp* app = CCastwellApp::Instance();
    if (!app)
        ThrowInternalError();
    return app->GetCardReader();
}

void CAudiraDlg::SelectExitScreen() {
    if (CCastwellApp* app = CCastwellApp::Instance()) {
        app->StartExitDeadline();
        app->SetViewState(CCastwellApp::kExit);
    }
}

void CAudiraDlg::CloseAudioBallot() {
    // Queued, so the vote's current call returns before End closes it. Qt drops the call if the
    // dialog is destroyed first.
    QMetaObject::invokeMethod(this, [this] { OnClose(); }, Qt::QueuedConnection);
}


