#pragma once
// A terminal with the sample election on its medium, the simulated central
// host on a loopback port, and an official who answers every box from a
// script. Settings live in a fresh store for each test.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <fstream>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "Description.h"
#include "DownloadWriter.h"
#include "HostElection.h"
#include "HostSimulator.h"
#include "TestSupport.h"
#include "election/ui/ElectionDoc.h"
#include "platform/Exception.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "reporting/transfer/TransferDlg.h"
#include "reporting/transfer/TransferParams.h"

namespace transfertest {

namespace fs = std::filesystem;

inline electiongen::Election SampleElection() {
    electiongen::Election e =
        electiongen::LoadDescription(testsupport::SourcePath("tools/elections/minimal.json").string());
    e.header.serverIp = "127.0.0.1";  // the simulated host
    return e;
}

inline void SetSetting(const std::string& key, const std::string& name, DWORD value) {
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, key, KEY_ALL_ACCESS, &handle), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(handle, name, REG_DWORD, reinterpret_cast<const std::uint8_t*>(&value), 4), ERROR_SUCCESS);
    RegCloseKey(handle);
}

inline void SetSetting(const std::string& key, const std::string& name, const std::string& text, DWORD type = REG_SZ) {
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, key, KEY_ALL_ACCESS, &handle), ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueEx(handle, name, type, reinterpret_cast<const std::uint8_t*>(text.c_str()),
                            static_cast<DWORD>(text.size() + (type == REG_SZ ? 1 : 0))),
              ERROR_SUCCESS);
    RegCloseKey(handle);
}

inline std::string GetSetting(const std::string& key, const std::string& name) {
    HKEY handle = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, key, KEY_READ, &handle) != ERROR_SUCCESS)
        return "<no key>";
    std::uint8_t data[2048];
    DWORD size = sizeof data;
    const LONG result = RegQueryValueEx(handle, name, nullptr, data, &size);
    RegCloseKey(handle);
    if (result != ERROR_SUCCESS)
        return "<missing>";
    std::string text(reinterpret_cast<const char*>(data), size);
    text.resize(std::strlen(text.c_str()));
    return text;
}

inline constexpr const char* kProductKey = "Software\\Quorvane\\Marvessa";

// Every box the program shows, and the answers to its questions.
struct BoxRecorder {
    struct Box {
        std::string text, caption;
        unsigned style;
    };
    std::mutex mutex;
    std::vector<Box> boxes;
    std::deque<int> answers;  // for Yes/No boxes

    BoxRecorder() {
        SetMessageBoxPresenter([this](const std::string& text, const std::string& caption, unsigned style) {
            std::lock_guard<std::mutex> lock(mutex);
            boxes.push_back({text, caption, style});
            if ((style & 0xF) == MB_YESNO) {
                if (answers.empty()) {
                    ADD_FAILURE() << "unexpected question: " << text;
                    return static_cast<int>(IDNO);
                }
                const int answer = answers.front();
                answers.pop_front();
                return answer;
            }
            return static_cast<int>(IDOK);
        });
    }
    ~BoxRecorder() { SetMessageBoxPresenter({}); }
    std::vector<std::string> Texts() {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> texts;
        for (const Box& box : boxes)
            texts.push_back(box.text);
        return texts;
    }
};

// The confirmation as the official gives it: the real parameters (settings
// and the election's row), OK for the first `attempts` times, then Cancel.
struct ScriptedConfirm {
    int attempts = 1;
    std::vector<std::string> operations;
    std::vector<CTransferParams> confirmed;

    CTransferDlg::Confirm Function() {
        return [this](CTransferParams& params, const std::string& operation) {
            LoadTransferParams(params);
            operations.push_back(operation);
            confirmed.push_back(params);
            return static_cast<int>(operations.size()) <= attempts ? IDOK : IDCANCEL;
        };
    }
};

// A stand-in for pppd: records its arguments and the mode and contents of the
// options file the peer entry names, runs the peer entry's connect command
// through the shell as pppd does (exit status 8 when it fails, as pppd's),
// writes a pid file, and exits with the status in the file "status" (0 when
// missing). The chat program it runs is a stand-in too: it records its
// arguments and the script file it is given with -f.
struct StandInDialler {
    testsupport::TempDir dir;
    std::string peers = dir.folder() + "peers/";
    std::string run = dir.folder() + "run/";

    StandInDialler() {
        fs::create_directories(peers);
        fs::create_directories(run);
        const std::string script = dir.folder() + "pppd";
        std::ofstream out(script);
        out << "#!/bin/sh\n"
            << "d='" << dir.folder() << "'\n"
            << "printf '%s\\n' \"$@\" > \"$d/args\"\n"
            << "secret=$(sed -n 's/^file \"\\(.*\\)\"$/\\1/p' \"$d/peers/$2\")\n"
            << "stat -c %a \"$secret\" > \"$d/secret-mode\"\n"
            << "cat \"$secret\" > \"$d/secret-text\"\n"
            << "connect=$(sed -n 's/^connect \"\\(.*\\)\"$/\\1/p' \"$d/peers/$2\" | sed 's/\\\\\\(.\\)/\\1/g')\n"
            << "/bin/sh -c \"$connect\" < /dev/null > \"$d/connect-output\" 2>&1 || exit 8\n"
            << "status=0; [ -f \"$d/status\" ] && status=$(cat \"$d/status\")\n"
            << "[ \"$status\" = 0 ] && echo 999999 > \"$d/run/ppp-$2.pid\"\n"
            << "exit $status\n";
        out.close();
        fs::permissions(script, fs::perms::owner_all);
        const std::string chat = dir.folder() + "chat";
        std::ofstream chatOut(chat);
        chatOut << "#!/bin/sh\n"
                << "d='" << dir.folder() << "'\n"
                << "printf '%s\\n' \"$@\" > \"$d/chat-args\"\n"
                << "while [ $# -gt 0 ]; do [ \"$1\" = -f ] && cp \"$2\" \"$d/chat-script\"; shift; done\n";
        chatOut.close();
        fs::permissions(chat, fs::perms::owner_all);
        SetSetting(kProductKey, "PppCommand", script);
        SetSetting(kProductKey, "ChatCommand", chat);
        SetSetting(kProductKey, "PppPeersFolder", peers);
        SetSetting(kProductKey, "PppRunFolder", run);
    }
    std::string Read(const std::string& name) const { return testsupport::ReadFileBytes(dir / name); }

    // The strings of the chat script as chat reads them: from its script
    // file, or from its arguments after the options when it got none. Blanks
    // and tabs part the strings, quotes (' or ") keep a string whole, and a
    // line that starts with # is a comment.
    std::vector<std::string> ChatStrings() const {
        std::vector<std::string> strings;
        if (!fs::exists(dir / "chat-script")) {
            std::istringstream args(Read("chat-args"));
            bool options = true;
            for (std::string arg; std::getline(args, arg);) {
                options = options && !arg.empty() && arg[0] == '-';
                if (!options)
                    strings.push_back(arg);
            }
            return strings;
        }
        std::istringstream lines(Read("chat-script"));
        for (std::string line; std::getline(lines, line);) {
            if (!line.empty() && line[0] == '#')
                continue;
            for (std::size_t i = 0; i < line.size();) {
                if (line[i] == ' ' || line[i] == '\t') {
                    ++i;
                } else if (line[i] == '\'' || line[i] == '"') {
                    const std::size_t end = line.find(line[i], i + 1);
                    strings.push_back(line.substr(i + 1, end - i - 1));
                    i = end == std::string::npos ? line.size() : end + 1;
                } else {
                    const std::size_t end = line.find_first_of(" \t", i);
                    strings.push_back(line.substr(i, end - i));
                    i = end == std::string::npos ? line.size() : end;
                }
            }
        }
        return strings;
    }
    // What chat sent the modem to dial: its string that starts with "ATD".
    std::string DialCommand() const {
        for (const std::string& s : ChatStrings())
            if (s.rfind("ATD", 0) == 0)
                return s;
        return "<no dial command>";
    }
};


struct TerminalFixture {
    testsupport::ScopedRegistryRoot registry;
    testsupport::TempDir system, media, disk, printer;
    CElectionDoc doc{"", "", ""};
    hostsim::HostSimulator host;
    electiongen::Election election = SampleElection();
    BoxRecorder boxes;
    ScriptedConfirm confirm;

    explicit TerminalFixture(int timeoutMs = 5000) {
        for (const char* name : {"election.mdb", "layout.sty", "Tessaly.MDW"})
            fs::copy_file(fs::path(MARVESSA_BINARY_DIR) / "system" / name, system / name);
        SetSetting(kProductKey, "MediaIsPlainFolder", 1);
        SetSetting(kProductKey, "PrinterComPort", PrinterPath());
        doc.SetSystemFolder(system.folder());
        doc.SetMediaFolder(media.folder());
        doc.SetElectionFolder(disk.folder() + "Castwell/");
        doc.SetPrompt([](const std::string&, int) { return IDOK; });
        host.SetDownloadBody(hostsim::DownloadBody(election));
        host.SetElectionModel(hostsim::ModelFromElection(election));
        host.SetKnownKeys(election.header.electionId, election.header.voteCenterKey, election.header.counterBatchKey,
                          hostsim::DownloadKey(election));
        host.Start(0);
        SetSetting(kProductKey, "TransferPort", host.Port());
        SetSetting(kProductKey, "TransferTimeout", static_cast<DWORD>(timeoutMs));
    }
    ~TerminalFixture() {
        host.Stop();
        try {
            doc.CloseElection();
        } catch (const CException&) {
            // Some tests take files away from under the open election.
        }
    }

    std::string PrinterPath() const { return printer.folder() + "label.prn"; }

    // The election on the medium, opened through Build Election.
    void OpenElection() {
        electiongen::WriteDownloadFile((media / "election.dld").string(), election, 3);
        testsupport::WriteFileBytes(media / "label.txt", "VOTE CENTRE LABEL\r\n");
        ASSERT_TRUE(doc.CheckMediaDrive());
        ASSERT_EQ(doc.OpenNewElection(), 1);
    }

    // The files left on the medium, by name.
    std::vector<std::string> MediaFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(media.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

}  // namespace transfertest
