// The program's start: the login through the card library, the splash and
// the check-in dialog.

#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include "StationFixture.h"
#include "checkin/RollwrightApp.h"
#include "platform/MessageBox.h"
#include "terminal/splash/SplashWnd.h"

using station::Sample;
using station::Station;

// The cases pin down how an argument is matched: either a dash or a slash may lead, upper and
// lower case count alike ("-automation" against "/Automation"), and the whole word must fit, so
// "-Embeddings" with its extra letter still shows the splash.
TEST(RollwrightApp, EmbeddingAndAutomationSuppressTheSplash) {
    const std::pair<std::vector<std::string>, bool> cases[] = {
        {{}, true},
        {{"-Embedding"}, false},
        {{"/Automation"}, false},
        {{"-automation"}, false},
        {{"-Embeddings", "x"}, true},
    };
    for (const auto& [args, splash] : cases)
        EXPECT_EQ(CRollwrightApp::ShowSplashFor(args), splash) << (args.empty() ? "" : args[0]);
}

TEST(RollwrightApp, ARefusedLoginEndsBeforeTheSplash) {
    Station s;
    s.card.Insert(0x04);
    s.card.card.id = "ADMIN";
    s.card.card.pin = "1234";
    s.card.typedPin = "9999";  // the wrong PIN typed
    CRollwrightApp app;
    EXPECT_EQ(app.InitInstance({}), 1);
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
    EXPECT_TRUE(s.boxes.shown.empty());

    s.card.Insert(0x01);  // a voter's card is no access card
    // The card's PIN and the typed one are now both "9999", so the PIN cannot be the reason for
    // refusal and only the card's type is left.
    s.card.card.pin = s.card.typedPin;
    EXPECT_EQ(app.InitInstance({}), 1);
    EXPECT_EQ(CSplashWnd::Current(), nullptr);
}

TEST(RollwrightApp, LoginSplashAndDialog) {
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, std::vector<std::string>{"-Embedding"}}) {
        SCOPED_TRACE(args.empty() ? "plain" : args[0]);
        Station s;
        s.PutOnMedia(Sample("minimal"));
        s.card.Insert(0x04);
        s.card.card.id = "ABCDEFGHIJKL";
        s.card.card.pin = s.card.typedPin = "4711";
        bool splashSeen = false, dialogSeen = false;
        // The dialog opens after the election (Build Election runs its own
        // modal dialog first): look until it is there, then press Exit.
        QTimer poll;
        poll.setInterval(5);
        // InitInstance does not return until the check-in dialog closes, so the timer has to be
        // running beforehand and do its work from inside the event loops of that call.
        QObject::connect(&poll, &QTimer::timeout, [&] {
            // The sighting is latched, because the splash is gone again by the time InitInstance
            // returns.
            splashSeen = splashSeen || CSplashWnd::Current() != nullptr;
            auto* dialog = dynamic_cast<CCheckInDlg*>(QApplication::activeModalWidget());
            if (dialog && dialog->isVisible()) {
                dialogSeen = true;
                EXPECT_EQ(dialog->GetUserName(), "ABCDEFGHIJKL");
                poll.stop();
                // Closing the window ends the program as Exit does.
                if (args.empty())
                    dialog->accept();
                else
                    dialog->reject();
            }
        });
        poll.start();
        CRollwrightApp app;
        EXPECT_EQ(app.InitInstance(args), 0);
        EXPECT_EQ(app.m_strUserName, "ABCDEFGHIJKL");
        EXPECT_TRUE(dialogSeen);
        EXPECT_EQ(splashSeen, args.empty());
        EXPECT_EQ(CSplashWnd::Current(), nullptr);
        const auto audit = s.AuditTexts();
        // The index below is size minus two, so a shorter log must stop the test here.
        ASSERT_GE(audit.size(), 2u);
        EXPECT_EQ(audit[audit.size() - 2], "Terminating Vurododazu Rollwright application.");
    }
}

// The login itself succeeds here, with matching PINs. The box tells this failure from a refused
// login, which also gives status 1 but shows nothing.
TEST(RollwrightApp, AFailedStartEndsWithStatusOne) {
    Station s;
    s.SetString("CardComPort", "COM5");
    s.card.Insert(0x04);
    s.card.card.pin = s.card.typedPin = "4711";
    CRollwrightApp app;
    EXPECT_EQ(app.InitInstance({"-Embedding"}), 1);
    EXPECT_EQ(s.boxes.shown, std::vector<std::string>{"Invalid Card Com Port"});
}
