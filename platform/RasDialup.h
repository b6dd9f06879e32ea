#pragma once
// Dial-up networking for the results transfer, over pppd.
//
// Settings (key Software\Quorvane\Marvessa):
//   "Modems" sub-key     one string value per modem: the value's name is the
//                        modem's name, its data the device path ("/dev/ttyS0").
//                        No value (or no key): the machine has no modem.
//   "PppCommand"         the pppd program (default "/usr/sbin/pppd"); tests
//                        name a stand-in.
//   "ChatCommand"        the chat program that dials the modem (default
//                        "/usr/sbin/chat"); tests name a stand-in.
//   "PppPeersFolder"     where peer entries go (default "/etc/ppp/peers/").
//   "PppRunFolder"       where pppd leaves "ppp-<entry name>.pid" (default
//                        "/var/run/"); hang-up ends the pppd it names.
//
// A phone-book entry becomes the peer entry <PppPeersFolder><entry name>: the
// modem's device, the chat command that dials, the default route through the
// link, and an options file of its own that holds the user name and password:
// <PppPeersFolder><entry name>.secret, mode 600, written at dialling and
// removed at hang-up. The password is never on a command line. The phone
// number, as officials write it (digits, blanks, parentheses, dashes, #,
// commas...), goes whole into the dial command of the chat script
// <PppPeersFolder><entry name>.chat; pppd runs the connect command through the
// shell, which sees only the quoted paths of chat and of that script.
//
// Dialling runs "<PppCommand> call <entry name> updetach" without a shell and
// returns once pppd has the link up (pppd's exit status 0) or has given up
// (its exit status names the cause, see RasGetErrorString).

#include <cstdint>
#include <string>
#include <vector>

using RASCODE = std::uint32_t;

// Codes of this layer beyond the system's (errno) codes.
enum : RASCODE {
    RAS_SUCCESS = 0,
    // pppd's exit status s arrives as kRasPppExitBase + s.
    kRasPppExitBase = 0xE2000000u,
    // A value the peer entry cannot carry safely (a control character, or a
    // phone number with characters no dial string has).
    kRasInvalidEntry = 0xE2100001u,
    // The entry names a modem the settings do not list.
    kRasUnknownDevice = 0xE2100002u,
    // pppd ended on a signal.
    kRasDiallerKilled = 0xE2100003u,
};

struct RasDevice {
    std::string name;        // as the official sees it
    std::string devicePath;  // "/dev/ttyS0"
};

struct RasEntry {
    std::string phoneNumber;
    std::string deviceName;  // a name from RasEnumModemDevices
};

struct RasDialParams {
    std::string entryName;
    std::string phoneNumber;
    std::string userName;
    std::string password;
};

// The dial-up connection while it is up.
struct RasConnection {
    std::string entryName;
    int pppdPid = 0;  // the pppd that keeps the link, when its pid file told it
};

// The modems of the settings, in the byte order of their names.
RASCODE RasEnumModemDevices(std::vector<RasDevice>& devices);

// Writes the peer entry for entryName.
RASCODE RasSetEntryProperties(const std::string& entryName, const RasEntry& entry);

// Dials synchronously. On success connection describes the link; on failure
// nothing stays set up (the secrets file is removed).
RASCODE RasDial(const RasDialParams& params, RasConnection& connection);

// Ends the link and removes the secrets file; a link already down is no error.
RASCODE RasHangUp(const RasConnection& connection);

// The text of a code of this layer or of the system.
std::string RasGetErrorString(RASCODE code);
