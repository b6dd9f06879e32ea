// Dial-up over a stand-in for pppd: the peer entry, the secrets file that
// holds the password (mode 600, gone after hang-up), the arguments (never the
// password), the exit status as the failure's text, and the modems listed.

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

#include "TestSupport.h"
#include "TransferFixture.h"
#include "election/util/APPException.h"
#include "platform/RasDialup.h"
#include "reporting/transfer/TransferParams.h"

using namespace transfertest;


TEST(Dialup, ModemsComeFromTheSettingsInNameOrder) {
    testsupport::ScopedRegistryRoot registry;
    // The list starts with an entry in it so that the check after the call proves EnumRasModems
    // clears what it is given. If it only appended, "left over" would still be there.
    std::vector<std::string> modems = {"left over"};
    EnumRasModems(modems);
    EXPECT_TRUE(modems.empty());  // no key: no modem

    // Zoom is stored before Acme, so a list in the order of storing would fail the comparison
    // below; the names have to come back sorted.
    SetSetting(std::string(kProductKey) + "\\Modems", "Zoom 56k", "/dev/ttyS1");
    SetSetting(std::string(kProductKey) + "\\Modems", "Acme Fax", "/dev/ttyUSB0");
    EnumRasModems(modems);
    EXPECT_EQ(modems, (std::vector<std::string>{"Acme Fax", "Zoom 56k"}));
}

TEST(Dialup, DialsWithThePasswordOnlyInAPrivateFileAndHangsUp) {
    testsupport::ScopedRegistryRoot registry;
    StandInDialler dialler;
    SetSetting(std::string(kProductKey) + "\\Modems", "Acme Fax", "/dev/ttyUSB0");

    // The entry names the modem as the settings do, and the peer file gets the device path stored
    // under that name: "Acme Fax" becomes /dev/ttyUSB0.
    ASSERT_EQ(RasSetEntryProperties("OrvelHOST", {"555-0100", "Acme Fax"}), RAS_SUCCESS);
    const std::string entry = testsupport::ReadFileBytes(fs::path(dialler.peers) / "OrvelHOST");
    EXPECT_NE(entry.find("\"/dev/ttyUSB0\"\n"), std::string::npos);
    EXPECT_NE(entry.find("defaultroute\n"), std::string::npos);

    RasConnection connection;
    // A quote and a blank are in the password to exercise the quoting of the secrets file: the
    // quote must come out as \" inside a quoted value, or the value would end after s3cr.
    const std::string password = "s3cr\"et pass";
    ASSERT_EQ(RasDial({"OrvelHOST", "555-0100", "cedar", password}, connection), RAS_SUCCESS);
    EXPECT_EQ(dialler.Read("args"), "call\nOrvelHOST\nupdetach\n");
    EXPECT_EQ(dialler.Read("args").find("s3cr"), std::string::npos);
    EXPECT_EQ(dialler.Read("secret-mode"), "600\n");
    EXPECT_EQ(dialler.Read("secret-text"), "user \"cedar\"\npassword \"s3cr\\\"et pass\"\n");
    EXPECT_EQ(entry.find("s3cr"), std::string::npos);
    EXPECT_EQ(connection.pppdPid, 999999);
    EXPECT_EQ(dialler.DialCommand(), "ATDT555-0100");

    // The secrets file has to stay for as long as the connection is up, and removing it is the
    // work of RasHangUp. Whoever dials successfully must therefore also hang up.
    const fs::path secrets = fs::path(dialler.peers) / "OrvelHOST.secret";
    EXPECT_TRUE(fs::exists(secrets));
    EXPECT_EQ(RasHangUp(connection), RAS_SUCCESS);  // that pid is long gone: no error
    EXPECT_FALSE(fs::exists(secrets));
}

// Phone numbers as officials write them reach the modem's dial command
// whole, and no character of them is read by a shell on the way.
TEST(Dialup, PhoneNumbersAsOfficialsWriteThemAreDialledWhole) {
    for (const std::string number :
         {"(555) 123-4567", "555 1234", "9,,555-0100#", "*70, 1 (555) 010-0999", "+1 555 0100", "555`id`$(id)"}) {
        SCOPED_TRACE(number);
        // Each number gets its own settings and its own dialler, so the dial command read below
        // cannot be one left by the number before it.
        testsupport::ScopedRegistryRoot registry;
        StandInDialler dialler;
        SetSetting(std::string(kProductKey) + "\\Modems", "Acme Fax", "/dev/ttyUSB0");
        const RASCODE written = RasSetEntryProperties("OrvelHOST", {number, "Acme Fax"});
        // The backquote picks out the one number of the list that must be refused. It is refused
        // when the entry is written, so there is nothing to dial and the rest of the loop is
        // skipped.
        if (number.find('`') != std::string::npos) {
            EXPECT_EQ(written, kRasInvalidEntry);  // no dial string has these
            continue;
        }
        ASSERT_EQ(written, RAS_SUCCESS);
        RasConnection connection;
        ASSERT_EQ(RasDial({"OrvelHOST", number, "cedar", "pw"}, connection), RAS_SUCCESS)
            << dialler.Read("connect-output");
        EXPECT_EQ(dialler.DialCommand(), "ATDT" + number);
        EXPECT_EQ(RasHangUp(connection), RAS_SUCCESS);
    }
}

TEST(Dialup, FailuresNameTheirCauseAndLeaveNoSecretBehind) {
    testsupport::ScopedRegistryRoot registry;
    StandInDialler dialler;
    SetSetting(std::string(kProductKey) + "\\Modems", "Acme Fax", "/dev/ttyUSB0");
    testsupport::WriteFileBytes(dialler.dir / "status", "19\n");
    RasConnection connection;
    const RASCODE code = RasDial({"OrvelHOST", "555-0100", "cedar", "pw"}, connection);
    EXPECT_EQ(RasFailedText(code), "RAS Failed - The host refused the user name or password");
    // No hang-up follows a failed dial, so RasDial itself must remove the secrets file before it
    // returns.
    EXPECT_FALSE(fs::exists(fs::path(dialler.peers) / "OrvelHOST.secret"));

    struct Case {
        const char* name;
        RasEntry entry;
        RASCODE code;
    };
    // The last case has a good phone number, so only the modem lookup can fail there, and it has a
    // code of its own; the others fail on the number.
    const std::vector<Case> cases = {
        {"a phone number with shell characters", {"555; reboot", "Acme Fax"}, kRasInvalidEntry},
        {"a phone number with a quote", {"555\"0100", "Acme Fax"}, kRasInvalidEntry},
        {"an empty phone number", {"", "Acme Fax"}, kRasInvalidEntry},
        {"a modem that is not installed", {"555-0100", "Other"}, kRasUnknownDevice},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RasSetEntryProperties("OrvelHOST", c.entry), c.code);
    }
    // A line break in the password would end its line in the secrets file and leave noauth
    // standing as an option of its own. The phone number is plain digits here, so the refusal is
    // due to the password.
    EXPECT_EQ(RasDial({"OrvelHOST", "555", "cedar", "pw\nnoauth"}, connection), kRasInvalidEntry);
}
