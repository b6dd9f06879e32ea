#pragma once
// The connection a transfer uses: the local network or a modem, the host,
// and for a modem the phone number and the dial-up account.
//
// Settings (key Software\Quorvane\Marvessa\TransferParams, all strings, all
// optional): "Host", "UserName", "Password", "Phone", "TypeName". The
// password is kept protected (ProtectSecret); a value stored in the clear
// before is still read. A password is opened only in memory, never shown,
// traced or written in the clear; one that cannot be opened reads as empty.

#include <string>
#include <vector>

// The connection type that dials nothing.
inline constexpr const char* kLocalAreaNetwork = "Local Area Network";

struct CTransferParams {
    enum : int {
        kFromRegistry = 1,  // election download: read from and saved to the settings
        kFromElection = 2,  // results upload: filled from [Election], never saved
    };
    int source = kFromRegistry;
    std::string spare;  // never read
    std::string TypeName;
    std::string Phone;
    std::string Host;
    std::string UserName;
    std::string Password;

    bool IsLocalNetwork() const { return TypeName == kLocalAreaNetwork; }
};

// The names of the machine's modems, in the dial-up layer's order. A failure
// of the layer: CAPPException "RAS Failed - " and its text (255 characters at most).
void EnumRasModems(std::vector<std::string>& modems);

// "RAS Failed - " and the dial-up layer's text of code, cut to 255 characters.
std::string RasFailedText(unsigned code);

// Opens (creating it) the TransferParams key and reads each value only into a
// field that is still empty; an empty type becomes the first modem, or "Local
// Area Network" without one.
void LoadTransferParams(CTransferParams& params);

// Writes the five values; a failure is "Failed to set registry entry %s".
void SaveTransferParams(const CTransferParams& params);

// The key's path below HKEY_LOCAL_MACHINE.
inline constexpr const char* kTransferParamsKey = "Software\\Quorvane\\Marvessa\\TransferParams";
// The purpose the protected password is bound to.
inline constexpr const char* kTransferPasswordPurpose = "TransferPassword";
