/*
 * Types names into CWriteInDlg by touching its keys and checks the name it builds, the label that
 * shows it, how the dialog ends, and where its texts and looks come from. One sample election is
 * opened for the suite and shared by its tests; the Dialog helper puts an initialised dialog over
 * a 1024 x 768 window and turns captions into mouse events. The key captions have to be set before
 * OnInitDialog, which builds the key grid. The heading test needs no election or dialog, since
 * LineHeading is static.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <filesystem>
#include <string>
#include <vector>

#include "Description.h"
#include "DownloadWriter.h"
#include "TestSupport.h"
#include "ballot/ButtonElement.h"
#include "ballot/keys/KeyGrid.h"
#include "ballot/style/KeyboardStyle.h"
#include "ballot/writein/WriteInDlg.h"
#include "ballot/style/BallotStyle.h"
#include "ballot/style/StyleSheet.h"
#include "election/CastwellTextSet.h"
#include "election/ui/ElectionDoc.h"
#include "election/util/APPException.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "platform/qt/DialogTemplate.h"

namespace fs = std::filesystem;
using testsupport::TempDir;

namespace {

// The minimal sample election opened from a plain folder standing for the
// medium, as the administrator screen opens a new election; English is
// language 1.
class OpenElection {
public:
    // Order counts here: the registry value and the folders are set before the document looks for
    // anything, and the download file and label are on the medium before CheckMediaDrive and
    // OpenNewElection run. Failures are recorded with EXPECT because a constructor can't use
    // gtest's ASSERT macros, so the tests still run after one.
    OpenElection() {
        for (const char* name : {"election.mdb", "layout.sty", "Tessaly.MDW"})
            fs::copy_file(fs::path(MARVESSA_BINARY_DIR) / "system" / name, m_system / name);
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, "Software\\Quorvane\\Marvessa", KEY_ALL_ACCESS, &key),
                  ERROR_SUCCESS);
        const DWORD plainFolder = 1;
        RegSetValueEx(key, "MediaIsPlainFolder", REG_DWORD, reinterpret_cast<const std::uint8_t*>(&plainFolder), 4);
        RegCloseKey(key);
        doc.SetSystemFolder(m_system.folder());
        doc.SetMediaFolder(m_media.folder());
        doc.SetElectionFolder(m_disk.folder() + "Castwell/");
        // A prompt counts as a failure and is answered with cancel, so the run does not wait for a
        // person.
        doc.SetPrompt([](const std::string& text, int) {
            ADD_FAILURE() << "unexpected prompt: " << text;
            return IDCANCEL;
        });
        const auto election =
            electiongen::LoadDescription(testsupport::SourcePath("tools/elections/minimal.json").string());
        electiongen::WriteDownloadFile((m_media / "election.dld").string(), election, 3);
        testsupport::WriteFileBytes(m_media / "label.txt", "VOTE CENTRE LABEL\n");
        EXPECT_TRUE(doc.CheckMediaDrive());
        EXPECT_EQ(doc.OpenNewElection(), 1);
    }
    ~OpenElection() { doc.CloseElection(); }

private:
    testsupport::ScopedRegistryRoot m_registry;
    TempDir m_system, m_media, m_disk;

public:
    // Declared after the registry root and the folders, so doc is destroyed before them; the
    // destructor's body has closed the election by then.
    CElectionDoc doc;
};

class WriteInDlgTest : public ::testing::Test {
protected:
    // The election is opened once for the suite, so a test must leave the document as it found it.
    static void SetUpTestSuite() { election = new OpenElection; }
    static void TearDownTestSuite() {
        delete election;
        election = nullptr;
    }

    // A dialog over a terminal-sized window, initialised as the ballot view
    // runs it for a write-in of one line.
    struct Dialog {
        // screen is declared before dialog, its child, so the dialog is destroyed first and the
        // parent does not delete it.
        Dialog() : dialog(&election->doc, 1, &screen) {
            screen.setGeometry(0, 0, 1024, 768);
            dialog.m_heading = "Write-in candidate";
            dialog.m_upperKeyCaption = "Back";
            dialog.m_bottomKeyCaption = "Space";
            dialog.OnInitDialog();
        }
        QPoint KeyCentre(const std::string& caption) const {
            for (const auto& key : dialog.GetKeyGrid()->Keys())
                if (key->text == caption) return key->rect.ToQRect().center();
            ADD_FAILURE() << "no key " << caption;
            return {};
        }
        void Click(QPoint point) {
            Send(QEvent::MouseButtonPress, point);
            Send(QEvent::MouseButtonRelease, point);
        }
        void Send(QEvent::Type type, QPoint point) {
            QMouseEvent event(type, point, dialog.mapToGlobal(point), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&dialog, &event);
        }
        void Touch(const std::string& caption) { Click(KeyCentre(caption)); }
        void TouchButton() { Click(dialog.GetButton()->rect.ToQRect().center()); }
        std::string Shown() const {
            return static_cast<QLabel*>(GetDlgItem(const_cast<CWriteInDlg*>(&dialog), CWriteInDlg::kTypedName))
                ->text()
                .toStdString();
        }

        QWidget screen;
        CWriteInDlg dialog;
    };

    static OpenElection* election;
};

OpenElection* WriteInDlgTest::election = nullptr;

TEST_F(WriteInDlgTest, KeysBuildTheName) {
    struct Case {
        const char* name;
        std::vector<std::string> touches;
        std::string typed;
    };
    // A space is taken only after a character that isn't a space, and the name holds at most 40
    // characters. A, Space, Space, B therefore gives "A B", and the 41st Q is dropped. Back
    // removes one character, a space included, and does nothing on an empty name.
    const Case cases[] = {
        {"one space between words, the second refused", {"A", "Space", "Space", "B"}, "A B"},
        {"a leading space gives nothing", {"Space", "A"}, "A"},
        {"back on an empty name", {"Back", "Back", "Z"}, "Z"},
        {"back takes the last character off", {"A", "B", "Back", "C"}, "AC"},
        {"back takes a trailing space off", {"A", "Space", "Back", "B"}, "AB"},
        {"forty letters and no more", std::vector<std::string>(41, "Q"), std::string(40, 'Q')},
        {"no space after forty characters", [] {
             std::vector<std::string> keys(40, "W");
             keys.push_back("Space");
             return keys;
         }(), std::string(40, 'W')},
    };
    for (const Case& c : cases) {
        Dialog d;
        for (const std::string& key : c.touches) d.Touch(key);
        EXPECT_EQ(d.dialog.m_typedName, c.typed) << c.name;
        EXPECT_EQ(d.Shown(), c.typed) << c.name;
        EXPECT_TRUE(d.dialog.GetKeyGrid()->Keys()[0]->style == d.dialog.GetKeyGrid()->KeyboardStyle()->m_keyText)
            << c.name << ": a key stayed pressed";
    }
}

TEST_F(WriteInDlgTest, ATouchOnNoKeyChangesNothing) {
    Dialog d;
    d.Touch("A");
    const CKeyGrid& grid = *d.dialog.GetKeyGrid();
    const RECT space = grid.Keys()[27]->rect;  // the bottom wide key
    const QPoint points[] = {
        {space.left - 5, space.top + 5},          // the empty cell left of it
        {grid.rect.left + 2, grid.rect.top + 2},  // the frame
        {space.left + 5, grid.rect.top - 10},     // above the grid: the name's label
    };
    for (QPoint point : points) {
        d.Click(point);
        EXPECT_EQ(d.dialog.m_typedName, "A") << point.x() << "," << point.y();
        EXPECT_EQ(d.dialog.result(), 0) << "the dialog ended";
    }
}

TEST_F(WriteInDlgTest, TheButtonEndsWithTheNameLessOneTrailingSpace) {
    Dialog d;
    for (const char* key : {"A", "B", "C", "Space"}) d.Touch(key);
    // The trailing space stays while typing, as another word may follow. There can be no more than
    // one, because a second space in a row is refused, so taking off one at the end is enough.
    EXPECT_EQ(d.dialog.m_typedName, "ABC ");
    d.TouchButton();
    EXPECT_EQ(d.dialog.result(), IDOK);
    EXPECT_EQ(d.dialog.m_typedName, "ABC");
    EXPECT_EQ(d.Shown(), "ABC");
}

TEST_F(WriteInDlgTest, RunsModallyUntilTheButtonOrEscape) {
    {
        QWidget screen;
        screen.setGeometry(0, 0, 1024, 768);
        CWriteInDlg dialog(&election->doc, 1, &screen);
        dialog.m_upperKeyCaption = "Back";
        dialog.m_bottomKeyCaption = "Space";
        // A zero timer fires once DoModal's event loop is running, and by then the dialog is
        // initialised, so the keys and the button exist. The touches have to come from inside that
        // loop, as DoModal returns only when the dialog ends.
        QTimer::singleShot(0, &dialog, [&dialog] {
            for (int key : {7, 0, 11}) {  // H, A, L
                const QPoint centre = dialog.GetKeyGrid()->Keys()[key]->rect.ToQRect().center();
                dialog.OnLButtonDown(centre);
                dialog.OnLButtonUp(centre);
            }
            const QPoint button = dialog.GetButton()->rect.ToQRect().center();
            dialog.OnLButtonDown(button);
            dialog.OnLButtonUp({0, 0});  // a release anywhere completes the press
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_EQ(dialog.m_typedName, "HAL");
        // The dialog covered its parent, its contents kept in the middle.
        EXPECT_EQ(dialog.size(), QSize(1024, 768));
    }
    {
        QWidget screen;
        CWriteInDlg dialog(&election->doc, 1, &screen);
        QTimer::singleShot(0, &dialog, [&dialog] { dialog.reject(); });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    }
}

TEST_F(WriteInDlgTest, InitialisationRefusesAMissingLanguageAndASecondRun) {
    QWidget screen;
    CWriteInDlg missing(&election->doc, 99, &screen);
    // Caught by hand rather than with EXPECT_THROW, so that the message can be checked too.
    try {
        missing.OnInitDialog();
        ADD_FAILURE() << "no error for a language without texts";
    } catch (const CAPPException& e) {
        EXPECT_EQ(e.GetMessage(), "Internal Error");
    }

    Dialog d;
    CKeyGrid* grid = d.dialog.GetKeyGrid();
    // A second run must throw before it replaces the grid, which stays the same object.
    EXPECT_THROW(d.dialog.OnInitDialog(), CAPPException);
    EXPECT_EQ(d.dialog.GetKeyGrid(), grid);

    CElectionDoc closed;
    CWriteInDlg noElection(&closed, 1, &screen);
    EXPECT_THROW(noElection.OnInitDialog(), CAPPException);
}

TEST_F(WriteInDlgTest, TakesTheElectionsTextsAndTheDoneButtonsLook) {
    Dialog d;
    CCastwellTextSet texts(election->doc.GetDatabase());
    // The parameter selects the language, so it is set before Open runs the query.
    texts.m_LanguageIDParam = 1;
    texts.Open();
    ASSERT_FALSE(texts.IsEOF());
    const CBallotStyle& ballot = election->doc.GetStyleSheet()->m_ballotStyle;
    EXPECT_EQ(d.dialog.GetButton()->text, texts.m_WID_ButtonText);
    // Rules out that the comparison above passed on two empty texts.
    EXPECT_NE(d.dialog.GetButton()->text.find("Done"), std::string::npos);
    EXPECT_EQ(d.dialog.GetButton()->buttonStyle, ballot.GetButtonStyle(BallotButton::Done));
    EXPECT_EQ(d.dialog.GetButton()->GetState(), 0);
    EXPECT_EQ(d.dialog.GetInstructionText()->text, texts.m_WID_Instructions);
    EXPECT_EQ(d.dialog.GetHeadingText()->text, "Write-in candidate");
    const CKeyGrid& grid = *d.dialog.GetKeyGrid();
    EXPECT_EQ(grid.Rows(), 5);
    EXPECT_EQ(grid.Columns(), 7);
    // 26 letters and the two wide keys. The letters take a cell each, Back two and Space five,
    // which leaves two of the 35 cells empty.
    EXPECT_EQ(grid.Keys().size(), 28u);

    for (const char* key : {"J", "O", "Space", "D", "O", "E"}) d.Touch(key);
    // Back is held while the picture is taken, so that it shows a pressed key, and let go
    // afterwards.
    d.Send(QEvent::MouseButtonPress, d.KeyCentre("Back"));
    EXPECT_TRUE(d.dialog.grab().save(
        QString::fromStdString(testsupport::ArtifactPath("keys/writein-dialog.png").string())));
    d.Send(QEvent::MouseButtonRelease, d.KeyCentre("Back"));
}

TEST(WriteInHeadingTest, LineHeadingsExpandOnlyOneNumber) {
    struct Case {
        const char* name;
        std::string heading2;
        int lines, line;
        std::string heading;
    };
    const std::string one = "Write-in";
    const std::string rtf = "{\\rtf1\\ansi Write-in}";
    const Case cases[] = {
        {"one line takes heading 1", "Line %d", 1, 1, one},
        {"a granularity of 0 counts as one line", "Line %d", 0, 1, one},
        {"the line's number", "Line %d", 3, 2, "Line 2"},
        {"percent signs", "100%% line %d", 2, 2, "100% line 2"},
        {"no conversion at all", "Another line", 2, 2, "Another line"},
        {"a text conversion is refused", "Line %s", 2, 2, "Write-in 2"},
        {"two numbers are refused", "Line %d of %d", 2, 1, "Write-in 1"},
        {"a write conversion is refused", "Line %n", 2, 1, "Write-in 1"},
        {"a width is refused", "Line %5d", 2, 1, "Write-in 1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CWriteInDlg::LineHeading(one, c.heading2, c.lines, c.line), c.heading) << c.name;
    // In RTF the number goes in before the closing brace; after it, the number would be outside
    // the document.
    EXPECT_EQ(CWriteInDlg::LineHeading(rtf, "%s", 2, 2), "{\\rtf1\\ansi Write-in 2}");
}

}  // namespace
