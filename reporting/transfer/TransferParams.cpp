/*
 * Moves the connection parameters between CTransferParams and the registry, and turns dial-up
 * errors into exceptions. Loading fills only the fields the caller left empty, so values set
 * beforehand win. The password takes its own path through ProtectSecret and UnprotectSecret, while
 * the other values are stored as they are. Load and save both make sure the key exists before
 * opening it.
 */
#include "reporting/transfer/TransferParams.h"

#include "election/util/APPException.h"
#include "election/util/RegistryKey.h"
#include "platform/ProtectedData.h"
#include "platform/RasDialup.h"

namespace {

// The key, created when missing, opened with all access.
void CreateTransferKey() {
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_LOCAL_MACHINE, kTransferParamsKey, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        throw CAPPException(std::string("Failed to open registry entry ") + kTransferParamsKey);
    RegCloseKey(key);
}

// A stored password opened in memory; empty when it cannot be opened.
std::string OpenStoredPassword(const std::string& stored) {
    if (!IsProtectedSecret(stored))
        return stored;  // kept in the clear by an earlier version
    try {
        return UnprotectSecret(stored, kTransferPasswordPurpose);
    } catch (const CException&) {
        // An empty result instead of a throw lets the remaining values still load.
        return {};
    }
}

}  // namespace

std::string RasFailedText(unsigned code) {
    std::string text = RasGetErrorString(code);
    if (text.size() > 255)
        text.resize(255);
    return "RAS Failed - " + text;
}

void EnumRasModems(std::vector<std::string>& modems) {
    // Cleared before the query, so a failure leaves an empty list and not the names of an earlier
    // call.
    modems.clear();
    std::vector<RasDevice> devices;
    const RASCODE result = RasEnumModemDevices(devices);
    if (result != RAS_SUCCESS)
        throw CAPPException(RasFailedText(result));
    for (const RasDevice& device : devices)
        modems.push_back(device.name);
}

void LoadTransferParams(CTransferParams& params) {
    CreateTransferKey();
    CRegistryKey key(HKEY_LOCAL_MACHINE, kTransferParamsKey, KEY_ALL_ACCESS);
    auto fill = [&](const char* name, std::string& field) {
        if (field.empty())
            key.QueryString(name, field, false);
    };
    fill("Host", params.Host);
    fill("UserName", params.UserName);
    if (params.Password.empty()) {
        // The stored form goes into a local first, so params holds only the opened password.
        std::string stored;
        if (key.QueryString("Password", stored, false))
            params.Password = OpenStoredPassword(stored);
    }
    fill("Phone", params.Phone);
    fill("TypeName", params.TypeName);
    // The modems are queried only when neither the caller nor the registry gave a type. A dial-up
    // error then leaves this function with the other fields already filled.
    if (params.TypeName.empty()) {
        std::vector<std::string> modems;
        EnumRasModems(modems);
        params.TypeName = modems.empty() ? kLocalAreaNetwork : modems.front();
    }
}

void SaveTransferParams(const CTransferParams& params) {
    CreateTransferKey();
    CRegistryKey key(HKEY_LOCAL_MACHINE, kTransferParamsKey, KEY_ALL_ACCESS);
    key.SetString("Host", params.Host);
    key.SetString("UserName", params.UserName);
    // An empty password is written too, so it replaces one saved earlier.
    key.SetString("Password", params.Password.empty() ? std::string()
                                                       : ProtectSecret(params.Password, kTransferPasswordPurpose));
    key.SetString("Phone", params.Phone);
    key.SetString("TypeName", params.TypeName);
}
