/*
 * Sets up, starts and ends a dial-up link by writing files for pppd and running it.
 * RasSetEntryProperties writes the chat script and the peer entry, RasDial adds the secrets file
 * that entry refers to and runs pppd, and RasHangUp signals the running pppd and removes the
 * secrets. The entry name ties these steps together, since the file paths and the pid file name
 * are built from it; folders and commands are read from the registry settings when needed. Results
 * are RASCODE values, which RasGetErrorString turns into text.
 */
#include "platform/RasDialup.h"

#include "platform/FileCalls.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Registry.h"
#include "platform/SystemError.h"

extern char** environ;

namespace {

constexpr const char* kSettingsKey = "Software\\Quorvane\\Marvessa";

// Falls back when the key or value is missing, has another type, is empty, or does not fit in 1024
// bytes, where RegQueryValueEx answers ERROR_MORE_DATA.
std::string SettingString(const std::string& name, const std::string& fallback) {
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kSettingsKey, KEY_READ, &key) != ERROR_SUCCESS)
        return fallback;
    std::uint8_t data[1024];
    DWORD size = sizeof data;
    DWORD type = 0;
    const LONG result = RegQueryValueEx(key, name, &type, data, &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return fallback;
    std::string text(reinterpret_cast<const char*>(data), size);
    // The stored data may or may not include a closing NUL; the text is cut at the first one.
    text.resize(std::strlen(text.c_str()));
    return text.empty() ? fallback : text;
}

std::string Folder(std::string folder) {
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

std::string PeersFolder() {
    return Folder(SettingString("PppPeersFolder", "/etc/ppp/peers/"));
}

std::string RunFolder() {
    return Folder(SettingString("PppRunFolder", "/var/run/"));
}

std::string SecretsPath(const std::string& entryName) {
    return PeersFolder() + entryName + ".secret";
}

std::string ChatScriptPath(const std::string& entryName) {
    return PeersFolder() + entryName + ".chat";
}

// A line feed in a value would start a new line, and so a new option, in the files written for
// pppd, and Quoted does not escape it. Bytes from 0x80 up pass.
bool HasControlCharacter(const std::string& text) {
    for (unsigned char c : text) {
        if (c < 0x20 || c == 0x7F)
            return true;
    }
    return false;
}

// The characters of a dial string: digits, the keypad's * and #, the
// international +, pauses and waits, and the separators people type.
bool IsDialString(const std::string& phone) {
    if (phone.empty())
        return false;
    for (char c : phone) {
        if (!std::strchr("0123456789*#+,-() TtPpWw!@", c))
            return false;
    }
    return true;
}

// An entry name becomes a file name and a pppd argument.
bool IsEntryName(const std::string& name) {
    // With no slash and no leading dot, the name stays inside the folder it is appended to; "..",
    // for one, is refused. With no blanks or quotes it can also stand unquoted after linkname.
    if (name.empty() || name.size() > 256 || name[0] == '.')
        return false;
    for (char c : name) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.'))
            return false;
    }
    return true;
}

// A word for the shell in single quotes: nothing inside is shell syntax.
std::string ShellQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        // Closes the quotes, adds an escaped quote and opens them again: it's becomes 'it'\''s'.
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

// A word of a pppd options file in double quotes, with its own escapes.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// Writes text to path with the given mode, replacing what was there: the
// file is made afresh so that its mode holds before any byte is written.
RASCODE WritePrivateFile(const std::string& path, const std::string& text, mode_t mode) {
    FileCalls::Remove(path);
    // If Remove could not clear the path, O_EXCL makes this fail rather than write into what is
    // there.
    const int fd = FileCalls::Open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, mode);
    if (fd < 0)
        return ErrorCodeFromErrno(errno);
    RASCODE result = RAS_SUCCESS;
    // The process umask can clear bits at creation: under umask 077 a mode of 0644 yields 0600.
    // fchmod sets the mode asked for.
    if (fchmod(fd, mode) < 0)
        result = ErrorCodeFromErrno(errno);
    std::size_t done = 0;
    while (result == RAS_SUCCESS && done < text.size()) {
        const ssize_t wrote = FileCalls::Write(fd, text.data() + done, text.size() - done);
        if (wrote < 0) {
            if (errno == EINTR)
                continue;
            result = ErrorCodeFromErrno(errno);
        } else {
            done += static_cast<std::size_t>(wrote);
        }
    }
    if (result == RAS_SUCCESS && FileCalls::Sync(fd) < 0)
        result = ErrorCodeFromErrno(errno);
    close(fd);
    if (result != RAS_SUCCESS)
        FileCalls::Remove(path);
    return result;
}

// Runs program with args, no shell, and waits for it.
RASCODE RunAndWait(const std::vector<std::string>& args) {
    // The pointers borrow from args, which outlives the call. args must not be empty, and its
    // first element must be a path, because posix_spawn does not search PATH.
    std::vector<char*> argv;
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (spawned != 0)
        return ErrorCodeFromErrno(spawned);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return ErrorCodeFromErrno(errno);
    }
    // Exit status 8 becomes 0xE2000008, which RasGetErrorString takes apart again. A process ended
    // by a signal has no exit status and gets a code of its own.
    if (WIFEXITED(status))
        return WEXITSTATUS(status) == 0 ? RAS_SUCCESS : kRasPppExitBase + static_cast<RASCODE>(WEXITSTATUS(status));
    return kRasDiallerKilled;
}

int ReadPid(const std::string& path) {
    std::ifstream in(path);
    long pid = 0;
    // 0 means no usable pid. Kill treats 0 and negative numbers as groups of processes, and 1 is
    // init, so these are refused. The upper bound keeps the cast to int in range.
    if (!(in >> pid) || pid <= 1 || pid > 0x3FFFFFFF)
        return 0;
    return static_cast<int>(pid);
}

// pppd's exit statuses.
const char* PppExitText(RASCODE status) {
    // Indexed by exit status, so the order is fixed: entry 8 is the text for status 8. Statuses
    // from 20 up have no entry and give null.
    static const char* const kTexts[] = {
        "The link was established",
        "pppd failed with a fatal error",
        "The dial-up options are not valid",
        "pppd is not allowed to run for this user",
        "The kernel does not support PPP",
        "pppd was stopped",
        "The modem's serial port could not be locked",
        "The modem's serial port could not be opened",
        "The modem could not dial the host",
        "The dial-up command could not be run",
        "PPP negotiation failed",
        "The host did not authenticate itself",
        "The link was idle",
        "The connect time limit was reached",
        "The host asked to call back",
        "The host stopped answering",
        "The modem hung up",
        "The line loops back",
        "The modem could not be initialised",
        "The host refused the user name or password",
    };
    return status < sizeof kTexts / sizeof kTexts[0] ? kTexts[status] : nullptr;
}

}  // namespace

RASCODE RasEnumModemDevices(std::vector<RasDevice>& devices) {
    devices.clear();
    HKEY key = nullptr;
    const std::string path = std::string(kSettingsKey) + "\\Modems";
    const LONG opened = RegOpenKeyEx(HKEY_LOCAL_MACHINE, path, KEY_READ, &key);
    if (opened == ERROR_FILE_NOT_FOUND)
        return RAS_SUCCESS;
    if (opened != ERROR_SUCCESS)
        return static_cast<RASCODE>(opened);
    std::vector<std::string> names;
    LONG result = RegEnumValueNames(key, names);
    std::sort(names.begin(), names.end());
    for (std::size_t i = 0; result == ERROR_SUCCESS && i < names.size(); ++i) {
        std::uint8_t data[1024];
        DWORD size = sizeof data;
        DWORD type = 0;
        // A value that cannot be read ends the listing with that error, and devices may then hold
        // the modems found so far; one of another type or without text is merely skipped.
        result = RegQueryValueEx(key, names[i], &type, data, &size);
        if (result != ERROR_SUCCESS)
            break;
        std::string device(reinterpret_cast<const char*>(data), size);
        device.resize(std::strlen(device.c_str()));
        if ((type == REG_SZ || type == REG_EXPAND_SZ) && !device.empty())
            devices.push_back({names[i], device});
    }
    RegCloseKey(key);
    return result == ERROR_SUCCESS ? RAS_SUCCESS : static_cast<RASCODE>(result);
}

RASCODE RasSetEntryProperties(const std::string& entryName, const RasEntry& entry) {
    if (!IsEntryName(entryName) || !IsDialString(entry.phoneNumber))
        return kRasInvalidEntry;
    std::vector<RasDevice> devices;
    if (const RASCODE listed = RasEnumModemDevices(devices); listed != RAS_SUCCESS)
        return listed;
    const RasDevice* device = nullptr;
    for (const RasDevice& d : devices) {
        // device points into devices, so that vector must stay unchanged while it is used. The
        // name must match exactly, including case.
        if (d.name == entry.deviceName)
            device = &d;
    }
    if (!device)
        return kRasUnknownDevice;
    const std::string chat = SettingString("ChatCommand", "/usr/sbin/chat");
    const std::string chatScript = ChatScriptPath(entryName);
    // chatScript shares its folder and entry name with the secrets path, so this check also covers
    // the path in the file option below.
    if (HasControlCharacter(device->devicePath) || HasControlCharacter(chat) || HasControlCharacter(chatScript))
        return kRasInvalidEntry;

    // The chat program dials. pppd hands its connect command to the shell, so
    // the phone number goes into a chat script file of its own, quoted as one
    // send string (it holds only dial-string characters: no quote or escape),
    // and the command names only the program and that file, each quoted.
    const std::string script = "ABORT BUSY\nABORT 'NO CARRIER'\n'' 'ATDT" + entry.phoneNumber + "'\nCONNECT ''\n";
    // Written before the peer entry that names it, so a failure here leaves the previous peer
    // entry as it was.
    if (const RASCODE written = WritePrivateFile(chatScript, script, 0644); written != RAS_SUCCESS)
        return written;
    std::string text;
    text += "# The results transfer's dial-up link; rewritten before every transfer.\n";
    text += Quoted(device->devicePath) + "\n";
    // Quoted twice for two readers: pppd strips the double quotes and their escapes, then the
    // shell strips the single ones. For an entry named office the default line is connect
    // "'/usr/sbin/chat' -v -f '/etc/ppp/peers/office.chat'".
    text += "connect " + Quoted(ShellQuoted(chat) + " -v -f " + ShellQuoted(chatScript)) + "\n";
    text += "noauth\n";
    text += "defaultroute\n";
    text += "noipdefault\n";
    text += "usepeerdns\n";
    // linkname makes pppd write its pid to ppp-office.pid for an entry named office, the file
    // RasDial and RasHangUp read.
    text += "linkname " + entryName + "\n";
    text += "file " + Quoted(SecretsPath(entryName)) + "\n";
    return WritePrivateFile(PeersFolder() + entryName, text, 0644);
}

RASCODE RasDial(const RasDialParams& params, RasConnection& connection) {
    // Reset first, so a failed dial leaves an empty entry name, for which RasHangUp does nothing.
    connection = RasConnection{};
    if (!IsEntryName(params.entryName) || HasControlCharacter(params.userName) ||
        HasControlCharacter(params.password) || params.userName.size() > 256 || params.password.size() > 256)
        return kRasInvalidEntry;
    const std::string secrets = SecretsPath(params.entryName);
    std::string text = "user " + Quoted(params.userName) + "\n";
    text += "password " + Quoted(params.password) + "\n";
    if (const RASCODE written = WritePrivateFile(secrets, text, 0600); written != RAS_SUCCESS)
        return written;
    const RASCODE dialled =
        RunAndWait({SettingString("PppCommand", "/usr/sbin/pppd"), "call", params.entryName, "updetach"});
    if (dialled != RAS_SUCCESS) {
        FileCalls::Remove(secrets);
        return dialled;
    }
    connection.entryName = params.entryName;
    // With updetach the process that was waited for ends once the link is up and another carries
    // on, so the pid must come from the pid file. If that cannot be read, pppdPid is 0 and
    // RasHangUp sends no signal.
    connection.pppdPid = ReadPid(RunFolder() + "ppp-" + params.entryName + ".pid");
    return RAS_SUCCESS;
}

RASCODE RasHangUp(const RasConnection& connection) {
    if (connection.entryName.empty())
        return RAS_SUCCESS;
    RASCODE result = RAS_SUCCESS;
    // The pid file names the pppd that still holds this very link.
    const int pid = ReadPid(RunFolder() + "ppp-" + connection.entryName + ".pid");
    // The pid must equal the one noted at dialling, so a pppd started later under the same entry
    // name is not signalled. ESRCH means the process is already gone.
    if (pid != 0 && pid == connection.pppdPid && kill(pid, SIGTERM) < 0 && errno != ESRCH)
        result = ErrorCodeFromErrno(errno);
    // Tried even when the signal failed, so that failure does not leave the password on disk; the
    // first error is the one returned.
    if (FileCalls::Remove(SecretsPath(connection.entryName)) < 0 && errno != ENOENT && result == RAS_SUCCESS)
        result = ErrorCodeFromErrno(errno);
    return result;
}

std::string RasGetErrorString(RASCODE code) {
    // Exit statuses take the 256 codes from the base up; this layer's other codes lie beyond them.
    // 0xE2000013 is status 19 and has a text; 0xE2000032 is status 50 and gets the numbered form.
    if (code >= kRasPppExitBase && code < kRasPppExitBase + 0x100) {
        if (const char* text = PppExitText(code - kRasPppExitBase))
            return text;
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "pppd ended with status %u", code - kRasPppExitBase);
        return buffer;
    }
    switch (code) {
    case kRasInvalidEntry:
        return "The phone number, user name or password cannot be used for dialling";
    case kRasUnknownDevice:
        return "The modem is not installed";
    case kRasDiallerKilled:
        return "pppd was stopped";
    default:
        break;
    }
    std::string text = SystemErrorText(code);
    if (text.empty()) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "Error %u", code);
        text = buffer;
    }
    return text;
}
