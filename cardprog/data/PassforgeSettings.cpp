/*
 * Keeps the tool's three settings, two file paths and a port name, as string values under one
 * registry key. Both loads and Save go through OpenKey, which throws if the key is missing, so
 * CreateKeyIfMissing has to have run first. It fills a new key from Defaults, whose paths lie in
 * the folder named by PassforgeDataFolder.
 */
#include "cardprog/data/PassforgeSettings.h"

#include "platform/FileCalls.h"

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <sys/stat.h>

#include "election/util/APPException.h"
#include "election/util/RegistryKey.h"
#include "election/util/SettingValue.h"

namespace {

const char* const kDataFileValue = "OrvelDataFile";
const char* const kVRDataFileValue = "VRDataFile";
const char* const kComPortValue = "CardComPort";

// The key opened with all rights; "Failed to open registry key because ..."
// when missing or when the settings file cannot be read.
void OpenKey(std::unique_ptr<CRegistryKey>& key) {
    // The probe is opened to obtain the error code for the message and is closed again; the
    // CRegistryKey made afterwards is what the caller uses.
    HKEY probe = nullptr;
    const LONG opened = RegOpenKeyEx(HKEY_LOCAL_MACHINE, CPassforgeSettings::kKey, KEY_ALL_ACCESS, &probe);
    if (opened != ERROR_SUCCESS)
        throw CAPPException("Failed to open registry key because " + SettingKeyFaultWords("it", opened));
    RegCloseKey(probe);
    key = std::make_unique<CRegistryKey>(HKEY_LOCAL_MACHINE, CPassforgeSettings::kKey);
}

// The path needs its trailing slash, as a level is made where a slash ends it. For
// "/home/u/passforge/" that gives "/home" and "/home/u" with 0755, then "/home/u/passforge" with
// 0700. The search starts at 1 to skip the root.
void MakeFolder(const std::string& folder) {
    // Each level in turn; the last one is the tool's own and private.
    for (std::size_t slash = folder.find('/', 1); slash != std::string::npos;
         slash = folder.find('/', slash + 1)) {
        const std::string level = folder.substr(0, slash);
        const bool last = slash + 1 == folder.size();
        FileCalls::MakeFolder(level, last ? 0700 : 0755);
    }
}

}  // namespace

std::string PassforgeDataFolder() {
    std::string base;
    // A relative or empty value is passed over in favour of HOME. "/srv/d" gives
    // "/srv/d/passforge/".
    if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/')
        base = data;
    else if (const char* home = std::getenv("HOME"); home && home[0] == '/')
        base = std::string(home) + "/.local/share";
    else
        base = "/nonexistent";  // no home: the setup dialog must name the files
    if (base.back() != '/')
        base += '/';
    return base + "passforge/";
}

// Not a plain getter: it also creates the data folder on disk.
CPassforgeSettings CPassforgeSettings::Defaults() {
    const std::string folder = PassforgeDataFolder();
    MakeFolder(folder);
    return {folder + "OrvelPassletData.txt", folder + "VoterData.txt", "COM1"};
}

bool CPassforgeSettings::CreateKeyIfMissing() {
    HKEY handle = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kKey, KEY_ALL_ACCESS, &handle) == ERROR_SUCCESS) {
        RegCloseKey(handle);
        return false;
    }
    if (const LONG created = RegCreateKeyEx(HKEY_LOCAL_MACHINE, kKey, KEY_ALL_ACCESS, &handle); created != ERROR_SUCCESS)
        throw CAPPException("Failed to create registry key because " + SettingKeyFaultWords("it", created));
    RegCloseKey(handle);
    // Save reopens the key by name, so this must follow its creation.
    Defaults().Save();
    return true;
}

void CPassforgeSettings::LoadRequired() {
    std::unique_ptr<CRegistryKey> key;
    OpenKey(key);
    key->QueryString(kDataFileValue, m_dataFile, true);
    key->QueryString(kVRDataFileValue, m_vrDataFile, true);
    key->QueryString(kComPortValue, m_comPort, true);
}

void CPassforgeSettings::LoadPresent() {
    std::unique_ptr<CRegistryKey> key;
    OpenKey(key);
    key->QueryString(kDataFileValue, m_dataFile, false);
    key->QueryString(kVRDataFileValue, m_vrDataFile, false);
    key->QueryString(kComPortValue, m_comPort, false);
}

// A setting added here has to be added to both loads as well, under the same value name.
void CPassforgeSettings::Save() const {
    std::unique_ptr<CRegistryKey> key;
    OpenKey(key);
    key->SetString(kDataFileValue, m_dataFile);
    key->SetString(kVRDataFileValue, m_vrDataFile);
    key->SetString(kComPortValue, m_comPort);
}

int CPassforgeSettings::PortIndex() const {
    static const char* const ports[] = {"COM1", "COM2", "COM3", "COM4"};
    // The position in the table is the result, so "COM3" gives 2 and the order must not change.
    // The comparison is exact: "com3" throws.
    for (int index = 0; index < 4; ++index) {
        if (m_comPort == ports[index])
            return index;
    }
    throw CAPPException("Invalid card com port");
}
