/*
 * Drives the voting terminal through a whole day: closed, administrator, polls open, voters in
 * each offered language, counting ended, and the error screen. The tour feeds cards to the reader,
 * calls OnIdle by hand so that the terminal notices them, and touches the centres of the elements
 * it finds on the active view. Time stands still except where the tour moves its clock. A failed
 * voter is noted and the day goes on, with the notes thrown at the end; other failures stop the
 * tour at once.
 */
#include "TerminalTour.h"

#include <QPushButton>
#include <chrono>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

#include "CardInHand.h"
#include "DownloadWriter.h"
#include "ModalWatch.h"
#include "SampleVoter.h"
#include "ScreenCapture.h"
#include "TourSettings.h"
#include "ballot/Ballot.h"
#include "ballot/ButtonElement.h"
#include "ballot/Consideration.h"
#include "ballot/Issue.h"
#include "ballot/IssueGroup.h"
#include "ballot/NavigationBar.h"
#include "ballot/keys/KeyGrid.h"
#include "ballot/writein/WriteInDlg.h"
#include "cardlib/client/CardCalls.h"
#include "election/ui/ElectionDoc.h"
#include "platform/MessageBox.h"
#include "platform/qt/DialogTemplate.h"
#include "terminal/AdminView.h"
#include "terminal/BallotView.h"
#include "terminal/CastwellApp.h"
#include "terminal/ErrorView.h"
#include "terminal/IdleDriver.h"
#include "terminal/LangSelView.h"
#include "terminal/OpenPrimView.h"
#include "terminal/PartyConfirmDlg.h"
#include "terminal/RecordVoteDlg.h"
#include "terminal/VoterInstrView.h"
#include "terminal/pin/AdminPinDlg.h"
#include "terminal/splash/SplashWnd.h"

namespace fs = std::filesystem;

namespace screenrender {
namespace {

const char kProgram[] = "castwell";
const char kProductKey[] = "Software\\Quorvane\\Marvessa";
const char kAdminPin[] = "1234";
constexpr int kAdministratorCard = 0x04, kVoterCard = 0x01;
// A point in the corner of the record dialog that shows its cancel button.
const QPoint kCancelCorner(10, 10);

// Elements carry their own rectangles, so touches follow the layout instead of fixed coordinates.
QPoint Centre(const CElementRect& element) {
    return element.rect.ToQRect().center();
}

// Number 1 gives the voter id "V100001", number 12 gives "V100012". The place and party are those
// of the first ballot boundary, with party -1 when it names none.
CCardInHand::Card VoterCard(const electiongen::Election& election, int number) {
    const VoterPlace place = FirstVoterPlace(election);
    return {kVoterCard, "V" + std::to_string(100000 + number), "9264", place.party, place.level1, place.level2, -1};
}

// The terminal, able to take an election whose ballot boundaries name parties
// as an open primary. Build Election marks an election as an open primary only
// when no boundary names a party, so no sample the generator writes reaches
// the party screen; this is how its picture is taken on a party-ballot
// election.
class CPartyScreenApp : public CCastwellApp {
public:
    // Can only widen the base class's answer: while false, the election's own setting decides.
    // PartyScreenVoter turns it on for one voter.
    bool asOpenPrimary = false;

protected:
    bool ElectionIsOpenPrimary() const override { return asOpenPrimary || CCastwellApp::ElectionIsOpenPrimary(); }
};

bool BoundariesNameParties(const electiongen::Election& election) {
    // One boundary with a party other than 0 is enough. Run uses this to decide whether to send a
    // voter through PartyScreenVoter.
    for (const electiongen::BallotBoundary& boundary : election.ballotBoundaries) {
        if (boundary.party != 0)
            return true;
    }
    return false;
}

class CTerminalTour {
public:
    CTerminalTour(const electiongen::Election& election, const fs::path& buildFolder, const fs::path& work,
                  CScreenCapture& capture)
        : m_election(election), m_build(buildFolder), m_work(work), m_capture(capture) {}

    void Run();

private:
    // The polling place before the day: folders, medium and settings.
    void Install();
    void Start();
    void Shoot(const std::string& screen, const std::string& language = {}, bool voter = false) {
        m_capture.Take({kProgram, screen, language, voter});
    }
    CFormView* View() const { return m_app->GetMainFrame()->GetActiveView(); }
    template <class View>
    View& Showing(const char* what) {
        // Events run first, so a view change still pending has happened before the view is looked
        // at. The reference is to the view active now; fetch it again after a step that can change
        // the screen.
        CModalWatch::Settle();
        // Written with this-> because the template parameter View hides the method of the same
        // name.
        auto* view = dynamic_cast<View*>(this->View());
        if (!view)
            throw std::runtime_error(std::string("the terminal does not show ") + what + " (view state " +
                                     std::to_string(m_app->GetViewState()) + ", " + m_app->GetLastError() + ")");
        return *view;
    }
    // Calls the window's handlers directly instead of sending Qt mouse events. Down and up share
    // one point, so the touch starts and ends on the same element, and anything modal it opens
    // runs inside this call.
    template <class Window>
    void Touch(Window& window, QPoint point) {
        window.OnLButtonDown(point);
        window.OnLButtonUp(point);
        CModalWatch::Settle();
    }
    void Press(CFormView& view, int control) {
        auto* button = qobject_cast<QPushButton*>(view.Control(control));
        // A hidden button counts as missing, since a worker could not press it either; click()
        // alone would not check that.
        if (!button || !button->isVisible())
            throw std::runtime_error("no button " + std::to_string(control) + " on the screen");
        button->click();
        CModalWatch::Settle();
    }

    // The administrator's card and PIN: the administrator screen.
    void Administrator(bool pictureThePin);
    void AdministratorPictures(const std::string& screen);
    // One voter in language k: marks (or casts nothing and is cancelled).
    void Voter(std::size_t k, bool marks);
    void ChooseLanguage(std::size_t k, bool picture);
    void ChooseParty(const std::string& language, bool picture);
    void Ballot(const std::string& language, bool marks);
    void MarkPage(CBallotView& view, const std::string& language);
    void WriteIn(CBallotView& view, QPoint choice, const std::string& language);
    void Finish(CBallotView& view, const std::string& language, bool marks);
    void LeaveExitScreen();
    // A voter on the party screen, pictured with its confirmation.
    void PartyScreenVoter();
    void ErrorScreen();

    // The election and the capture are references and must outlive the tour.
    const electiongen::Election& m_election;
    fs::path m_build, m_work;
    CScreenCapture& m_capture;
    CCardInHand m_reader;
    CModalWatch m_modals;
    // Declared after the reader and the modal watch, so it is destroyed before them.
    std::unique_ptr<CPartyScreenApp> m_app;
    // The time the terminal is given through SetClock. LeaveExitScreen is the one place that
    // advances it, so slow drawing or picture writing cannot make a screen time out.
    std::chrono::milliseconds m_now{1000000};
    // Raised before each card is made, so the first voter is number 1 and no two voters share an
    // id, even after a failure.
    int m_voters = 0;
    // Messages of voters that failed, kept until the tour has ended.
    std::vector<std::string> m_problems;
    // Whether the current ballot has had its write-in; Ballot clears it for each voter.
    bool m_wroteIn = false;
};

void CTerminalTour::Install() {
    // The folders must exist before the copies and files below can be written into them.
    for (const char* folder : {"system", "media", "main", "work", "registry"})
        fs::create_directories(m_work / folder);
    for (const char* name : {"election.mdb", "layout.sty", "Tessaly.MDW"})
        fs::copy_file(m_build / "system" / name, m_work / "system" / name, fs::copy_options::overwrite_existing);
    // Goes into the folder that Start names as the terminal's working folder.
    fs::copy_file(m_build / "castwell" / "hand.bmp", m_work / "work" / "hand.bmp",
                  fs::copy_options::overwrite_existing);
    electiongen::WriteDownloadFile((m_work / "media" / "election.dld").string(), m_election, 3);
    // The stream is a temporary, so the file is flushed and closed by the end of this statement.
    std::ofstream(m_work / "media" / "label.txt") << "SCREEN TOUR\n";

    UseSettingsRoot(m_work / "registry");
    SetString(kProductKey, "SysDir", (m_work / "system").string() + "/");
    SetString(kProductKey, "MainDir", (m_work / "main").string() + "/");
    SetString(kProductKey, "DefDir", (m_work / "media").string() + "/");
    SetString(kProductKey, "CardComPort", "COM1");
    // A report port makes the administrator screen offer Reporting.
    SetString(kProductKey, "PrinterComPort", (m_work / "printer.txt").string());
    SetDword(kProductKey, "MediaIsPlainFolder", 1);
    SetDword(kProductKey, "Shutdown", 0);
    SetDword(std::string(kProductKey) + "\\" + CCastwellApp::kTerminalSubKey, "ProtCounter", 0);
}

void CTerminalTour::Start() {
    CSplashWnd::EnableSplashScreen(false);
    m_app = std::make_unique<CPartyScreenApp>();
    // The folder, clock and hooks are set before InitInstance, so they already hold during the
    // start. The shutdown and exit hooks do nothing, which keeps the tour's process running if the
    // terminal asks for either.
    m_app->SetWorkingFolder((m_work / "work").string() + "/");
    m_app->SetClock([this] { return m_now; });
    m_app->SetShutdownRunner([] { return 0; });
    m_app->SetProgramExit([] {});
    if (!m_app->InitInstance(false))
        throw std::runtime_error("the terminal did not start: " + m_app->GetLastError());
    // The tour takes the idle turns itself.
    m_app->GetIdleDriver()->Stop();
}

void CTerminalTour::Administrator(bool pictureThePin) {
    // Inserting the card changes nothing on the screen by itself; the OnIdle call below is the
    // turn in which the terminal finds it and opens the PIN dialog.
    m_reader.Insert({kAdministratorCard, "ADMIN", kAdminPin});
    m_modals.ExpectDialog<CAdminPinDlg>(
        "the PIN dialog",
        [&](CAdminPinDlg& dialog) {
            CModalWatch::Settle();
            for (char digit : std::string(kAdminPin)) {
                // Keys are found by their text, so the tour does not depend on how the key grid is
                // arranged.
                for (const auto& key : dialog.GetKeyGrid()->Keys()) {
                    if (key->text == std::string(1, digit))
                        Touch(dialog, Centre(*key));
                }
                // Taken after the second digit, when the PIN is half entered. This compares
                // digits, not positions, so a PIN that repeats its second digit would take the
                // picture more than once.
                if (pictureThePin && digit == kAdminPin[1])
                    Shoot("pin");
            }
            qobject_cast<QPushButton*>(GetDlgItem(&dialog, IDOK))->click();
        },
        [&] { m_app->OnIdle(0); });
    // The screen loads the election from the medium when it opens.
    CModalWatch::WaitFor("the administrator screen", [&] {
        // The view is fetched anew on each pass because it may be replaced while the election
        // loads. All three conditions must hold together, and the status is compared word for
        // word: a changed text ends in the 60-second time-out.
        auto* admin = dynamic_cast<CAdminView*>(View());
        return admin && m_app->GetDocument()->IsElectionOpen() &&
               admin->ControlText(CAdminView::IDC_STATUS) == "Official Election in Progress";
    });
}

void CTerminalTour::AdministratorPictures(const std::string& screen) {
    CAdminView& admin = Showing<CAdminView>("the administrator screen");
    Shoot(screen);
    Press(admin, CAdminView::IDC_SUPERVISOR);
    Shoot(screen + "-supervisor");
    // The second press undoes the first, so callers find the screen as it was before the
    // supervisor picture.
    Press(admin, CAdminView::IDC_SUPERVISOR);
}

void CTerminalTour::ChooseLanguage(std::size_t k, bool picture) {
    CLangSelView& view = Showing<CLangSelView>("the language screen");
    // The same k indexes the buttons and the election's languages, so both must be in the same
    // order. at() throws when the screen offers fewer buttons than expected, and the voter is then
    // recorded as failed.
    Touch(view, Centre(*view.LanguageButtons().at(k)));
    if (picture)
        Shoot("language", m_election.languages[k].code, true);
    Touch(view, Centre(*view.StartButton()));
}

void CTerminalTour::ChooseParty(const std::string& language, bool picture) {
    COpenPrimView& view = Showing<COpenPrimView>("the party screen");
    if (picture)
        Shoot("party", language, true);
    // Checked before the action below takes front(), which is undefined on an empty list. The
    // picture is already written by then, so an empty party screen can still be looked at.
    if (view.Buttons().empty())
        throw std::runtime_error("the party screen offers no ballot");
    m_modals.ExpectDialog<CPartyConfirmDlg>(
        "the party confirmation",
        [&](CPartyConfirmDlg& dialog) {
            CModalWatch::Settle();
            if (picture)
                Shoot("party-confirm", language, true);
            qobject_cast<QPushButton*>(GetDlgItem(&dialog, IDOK))->click();
        },
        [&] { Touch(view, Centre(*view.Buttons().front())); });
}

void CTerminalTour::WriteIn(CBallotView& view, QPoint choice, const std::string& language) {
    // Touching the choice opens the dialog, and the dialog's own button closes it, so the name is
    // on the ballot when this call returns.
    m_modals.ExpectDialog<CWriteInDlg>(
        "the write-in dialog",
        [&](CWriteInDlg& dialog) {
            CModalWatch::Settle();
            for (const char* letter : {"J", "O", "Y"}) {
                for (const auto& key : dialog.GetKeyGrid()->Keys()) {
                    if (key->text == letter)
                        Touch(dialog, Centre(*key));
                }
            }
            Shoot("writein", language, true);
            Touch(dialog, Centre(*dialog.GetButton()));
        },
        [&] { Touch(view, choice); });
}

// The issues of the shown page.
std::vector<CIssue*> ShownIssues(CBallot& ballot) {
    std::vector<CIssue*> shown;
    for (int g = 0; g < ballot.GetGroupCount(); ++g) {
        CIssueGroup& group = *ballot.GetGroup(g);
        for (int i = 0; i < group.GetIssueCount(); ++i) {
            CIssue* issue = group.GetIssue(i);
            // An issue belongs to the page by its page number. Hidden copies are passed over
            // although they carry one, so the tour does not touch what the voter cannot see.
            if (issue->page == ballot.GetCurrentPage() && issue->GetRuleKind() != CIssue::kHiddenCopy)
                shown.push_back(issue);
        }
    }
    return shown;
}

// The first choice of the issue that is open to a mark and is (or is not) a write-in.
CConsideration* OpenChoice(CIssue& issue, bool writeIn) {
    for (int c = 0; c < issue.GetConsiderationCount(); ++c) {
        CConsideration* choice = issue.GetConsideration(c);
        // State 0 means unmarked and open to a touch. Without such a choice the result is null,
        // which callers take as nothing to do for this issue.
        if (choice->IsWriteIn() == writeIn && choice->GetState() == 0)
            return choice;
    }
    return nullptr;
}

// A write-in for the first issue that offers one, then a mark in each issue
// of the shown page still open to one.
void CTerminalTour::MarkPage(CBallotView& view, const std::string& language) {
    CBallot& ballot = *view.GetBallot();
    for (CIssue* issue : ShownIssues(ballot)) {
        // At most one write-in per ballot: once the flag is set, later issues and later pages
        // yield null here.
        if (CConsideration* writeIn = m_wroteIn ? nullptr : OpenChoice(*issue, true)) {
            m_wroteIn = true;
            WriteIn(view, Centre(*writeIn), language);
        }
    }
    // A second pass, so the states are read after the write-in. An issue whose other choices are
    // no longer at state 0 is passed over; one that still has an open choice gets a mark, at most
    // one per visit.
    for (CIssue* issue : ShownIssues(ballot)) {
        if (CConsideration* choice = OpenChoice(*issue, false))
            Touch(view, Centre(*choice));
    }
}

void CTerminalTour::Finish(CBallotView& view, const std::string& language, bool marks) {
    // The last page's Next button opens the record dialog, and one of its buttons must close it or
    // the expectation fails. Both kinds of voter touch the corner first; the blank voter then
    // cancels, while the marking voter has the cancel button pictured, touches the corner again
    // and records.
    m_modals.ExpectDialog<CRecordVoteDlg>(
        "the record dialog",
        [&](CRecordVoteDlg& dialog) {
            CModalWatch::Settle();
            Shoot(marks ? "record" : "record-blank", language, true);
            // A poll worker's touch in the corner shows the cancel button.
            Touch(dialog, kCancelCorner);
            if (marks) {
                Shoot("record-cancel-shown", language, true);
                Touch(dialog, kCancelCorner);
                Touch(dialog, Centre(*dialog.GetRecordButton()));
            } else {
                Touch(dialog, Centre(*dialog.GetCancelButton()));
            }
        },
        [&] { Touch(view, Centre(*view.GetBallot()->navBar->nextButton)); });
}

void CTerminalTour::Ballot(const std::string& language, bool marks) {
    CBallotView& view = Showing<CBallotView>("the ballot");
    CBallot* ballot = view.GetBallot();
    // Both are needed below: the ballot for its pages and the bar for its Next button.
    if (!ballot || !ballot->navBar)
        throw std::runtime_error("the ballot was not built");
    m_wroteIn = false;
    for (;;) {
        // Pages count from 0 and picture names from 1: page 0 becomes "ballot-p1". The picture is
        // taken before MarkPage, so it shows the page unmarked.
        const int page = ballot->GetCurrentPage();
        if (marks) {
            Shoot("ballot-p" + std::to_string(page + 1), language, true);
            MarkPage(view, language);
        }
        // Left before Next is touched, because on the last page that touch belongs to Finish.
        if (page == ballot->GetLastPage())
            break;
        Touch(view, Centre(*ballot->navBar->nextButton));
        // Guards the loop as well: a Next button that does nothing would otherwise keep it on the
        // same page for ever.
        if (ballot->GetCurrentPage() != page + 1)
            throw std::runtime_error("Next Page did not turn the page");
    }
    // Shows the last page after marking, and is skipped for a ballot that had no write-in on any
    // page.
    if (marks && m_wroteIn)
        Shoot("ballot-marked-p" + std::to_string(ballot->GetCurrentPage() + 1), language, true);
    Finish(view, language, marks);
}

void CTerminalTour::LeaveExitScreen() {
    // One second past the limit, so the next idle turn finds the exit screen's time used up
    // without any real waiting.
    m_now += CCastwellApp::kExitScreenTime + std::chrono::seconds(1);
    m_app->OnIdle(0);
    // Any form view satisfies this; it serves to let events run and to make sure there is a view.
    // The view state below tells which screen it is.
    Showing<CFormView>("the polls-open screen");
    if (m_app->GetViewState() != CCastwellApp::kPollsOpen)
        throw std::runtime_error("the exit screen did not give way to the polls-open screen");
}

// Both kinds of voter take the same path. The marking one pictures each screen on it; the blank
// one adds the blank record dialog and the cancelled exit screen.
void CTerminalTour::Voter(std::size_t k, bool marks) {
    const std::string language = m_election.languages.at(k).code;
    m_reader.Insert(VoterCard(m_election, ++m_voters));
    m_app->OnIdle(0);
    CModalWatch::Settle();
    // Whether the language and party screens appear depends on the election, so the view state is
    // asked after each step instead of assuming a fixed path.
    if (m_app->GetViewState() == CCastwellApp::kLanguageChoice)
        ChooseLanguage(k, marks);
    if (m_app->GetViewState() == CCastwellApp::kPartyChoice)
        ChooseParty(language, marks);
    CVoterInstrView& instructions = Showing<CVoterInstrView>("the instructions");
    if (marks)
        Shoot("instructions", language, true);
    Touch(instructions, Centre(*instructions.GetStartButton()));
    Ballot(language, marks);
    Showing<CFormView>("the exit screen");
    if (m_app->GetViewState() != CCastwellApp::kExit)
        throw std::runtime_error("the ballot did not end on the exit screen: " + m_app->GetLastError());
    // The two names keep the second voter in a language from overwriting the first one's exit
    // picture.
    Shoot(marks ? "exit-recorded" : "exit-cancelled", language, true);
    LeaveExitScreen();
}

void CTerminalTour::PartyScreenVoter() {
    // Set before the card goes in, because the terminal chooses its screens once it has read the
    // card. Both ways out clear it, so later steps see the election's own setting again.
    m_app->asOpenPrimary = true;
    try {
        m_reader.Insert(VoterCard(m_election, ++m_voters));
        m_app->OnIdle(0);
        CModalWatch::Settle();
        if (m_app->GetViewState() == CCastwellApp::kLanguageChoice)
            ChooseLanguage(0, false);
        const std::string language = m_election.languages.at(0).code;
        ChooseParty(language, true);
        CVoterInstrView& instructions = Showing<CVoterInstrView>("the instructions");
        Touch(instructions, Centre(*instructions.GetStartButton()));
        // Cancelled without marks, since the ballot's pages have been pictured by the ordinary
        // voters.
        Ballot(language, false);
        LeaveExitScreen();
    } catch (...) {
        m_app->asOpenPrimary = false;
        throw;
    }
    m_app->asOpenPrimary = false;
}

void CTerminalTour::ErrorScreen() {
    // Any text would bring up the screen; this one appears in the picture. Run does this last, as
    // the terminal is not used further after a fatal error.
    m_app->ReportFatalError("Error clearing passlet.");
    CErrorView& view = Showing<CErrorView>("the error screen");
    Shoot("error");
    m_modals.ExpectDialog<CErrorDetailsDlg>(
        "the error details",
        [&](CErrorDetailsDlg& dialog) {
            CModalWatch::Settle();
            Shoot("error-details");
            dialog.accept();
        },
        [&] { Press(view, CErrorView::IDC_DETAILS); });
}

void CTerminalTour::Run() {
    Install();
    // The reader is in place before Start, so the terminal never runs without one.
    SetCardCalls(&m_reader);
    try {
        Start();
        Showing<CFormView>("the closed screen");
        Shoot("closed");

        Administrator(true);
        AdministratorPictures("administrator-pre-election");
        Press(Showing<CAdminView>("the administrator screen"), CAdminView::IDC_TEST_COUNT);

        // The polls-open screen, and the same while a card is read.
        bool reading = false;
        m_reader.OnRead([&] {
            // The callback runs inside the read itself, the one moment the reading picture can be
            // taken. The flag limits it to the first read on the polls-open screen.
            if (!reading && m_app->GetViewState() == CCastwellApp::kPollsOpen) {
                reading = true;
                Shoot("polls-open-reading", {}, true);
            }
        });
        Showing<CFormView>("the polls-open screen");
        Shoot("polls-open", {}, true);
        // The language screen offers ten languages at most.
        const std::size_t languages = m_election.languages.size() > 1 ? std::min<std::size_t>(10, m_election.languages.size()) : 1;
        for (std::size_t k = 0; k < languages; ++k) {
            for (bool marks : {true, false}) {
                try {
                    Voter(k, marks);
                } catch (const std::exception& e) {
                    // The next voter starts afresh on the polls-open screen.
                    m_problems.push_back(e.what());
                    // The failed voter may have left the card in the reader, where the next idle
                    // turn would find it again.
                    m_reader.Remove();
                    m_app->SetViewState(CCastwellApp::kPollsOpen);
                }
            }
        }
        // Outside the loop's try: a failure here ends the tour, unlike one of an ordinary voter.
        if (BoundariesNameParties(m_election))
            PartyScreenVoter();
        // The callback refers to the local reading, so it is taken back before that goes out of
        // scope.
        m_reader.OnRead({});

        Administrator(false);
        // Reading the screen anew after the pictures and presses avoids holding a view the
        // terminal may have replaced.
        CAdminView& admin = Showing<CAdminView>("the administrator screen");
        Press(admin, CAdminView::IDC_SET_FOR_ELECTION);
        AdministratorPictures("administrator-counting");
        Press(Showing<CAdminView>("the administrator screen"), CAdminView::IDC_END_COUNTING);
        AdministratorPictures("administrator-counting-ended");
        ErrorScreen();
    } catch (...) {
        // Withdrawn before the terminal goes, the reverse of the normal path: after a throw the
        // reader may still hold the callback, whose local reading has ended with the try block.
        SetCardCalls(nullptr);
        m_app.reset();
        throw;
    }
    // The election is closed while the application that owns the document still exists; the reader
    // stays connected until the application is gone.
    if (m_app->GetDocument())
        m_app->GetDocument()->CloseElection();
    m_app.reset();
    SetCardCalls(nullptr);
    CModalWatch::Settle();
    // Thrown only now, so the failures of single voters cost none of the pictures that follow
    // them. Two problems "a" and "b" are reported as "a; b".
    if (!m_problems.empty()) {
        std::string all;
        for (const std::string& problem : m_problems)
            all += (all.empty() ? "" : "; ") + problem;
        throw std::runtime_error(all);
    }
}

}  // namespace

void TourTerminal(const electiongen::Election& election, const fs::path& buildFolder, const fs::path& work,
                  CScreenCapture& capture) {
    CTerminalTour(election, buildFolder, work, capture).Run();
}

}  // namespace screenrender
