// marvessa_hostsim: serves one election as the central host would, on
// 127.0.0.1, until interrupted. See README.md.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>

#include "Description.h"
#include "HostElection.h"
#include "HostSimulator.h"

namespace {

// Turns the command line into a configured HostSimulator, runs it until SIGINT or SIGTERM, then
// writes its log. All setup, including the fault script, happens before Start, so a bad input file
// ends the program before it listens. The signal handler and the main loop share just this flag,
// of a type that a handler may write.
volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int) {
    g_stop = 1;
}

// Maps a fault's name in the script to its action. The match is exact and case-sensitive, and a
// name outside the table throws, so a misspelt fault can't pass as no fault.
hostsim::Fault::Action ActionNamed(const std::string& name) {
    using A = hostsim::Fault::Action;
    static const std::pair<const char*, A> kActions[] = {
        {"refuse", A::Refuse},          {"cut", A::Cut},
        {"delay", A::Delay},            {"trickle", A::Trickle},
        {"withhold", A::Withhold},      {"negative-length", A::NegativeLength},
        {"huge-length", A::HugeLength}, {"length-past-data", A::LengthPastData},
        {"zero-length", A::ZeroLength}, {"long-text", A::LongText},
    };
    for (const auto& [text, action] : kActions) {
        if (name == text)
            return action;
    }
    throw std::invalid_argument("unknown fault action: " + name);
}

// Reads a JSON array of faults, keeping its order. A file that can't be opened reads as empty
// input, which the parser rejects by throwing.
std::vector<hostsim::ScriptedFault> LoadFaults(const std::string& path) {
    std::ifstream in(path);
    const nlohmann::json list = nlohmann::json::parse(in);
    std::vector<hostsim::ScriptedFault> faults;
    for (const auto& item : list) {
        hostsim::ScriptedFault f;
        // Without a connection number the fault applies to every connection (-1). Only step and
        // action are required: at() throws when either is absent.
        f.connection = item.value("connection", -1);
        f.step = item.at("step").get<std::string>();
        f.fault.action = ActionNamed(item.at("action").get<std::string>());
        f.fault.text = item.value("text", std::string());
        f.fault.bytes = item.value("bytes", std::size_t{0});
        f.fault.ms = item.value("ms", 0);
        faults.push_back(f);
    }
    return faults;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: marvessa_hostsim (--election DESCRIPTION.json | --dld election.dld) [--port N] [--log FILE]\n"
                 "                        [--faults FAULTS.json] [--refuse-unknown-keys]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string election, dld, log, faults;
    int port = 3032;
    bool refuseUnknown = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Consumes the option's value by advancing i, so the loop doesn't read it as an option:
        // for "--port 4000" at i = 1, i becomes 2 and the loop goes on at 3.
        auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
        if (arg == "--election")
            election = next();
        else if (arg == "--dld")
            dld = next();
        else if (arg == "--port")
            port = std::atoi(next().c_str());
        else if (arg == "--log")
            log = next();
        else if (arg == "--faults")
            faults = next();
        else if (arg == "--refuse-unknown-keys")
            refuseUnknown = true;
        else
            return Usage();
    }
    // The range is checked before the cast to 16 bits below, where 70000 would wrap to 4464.
    if ((election.empty() && dld.empty()) || port < 0 || port > 65535)
        return Usage();
    try {
        hostsim::HostSimulator host;
        if (!election.empty()) {
            const electiongen::Election e = electiongen::LoadDescription(election);
            host.SetDownloadBody(hostsim::DownloadBody(e));
            host.SetElectionModel(hostsim::ModelFromElection(e));
            host.SetKnownKeys(e.header.electionId, e.header.voteCenterKey, e.header.counterBatchKey,
                              hostsim::DownloadKey(e));
        }
        // With both options given, this file's body replaces the generated one, while the model
        // and known keys still come from the description.
        if (!dld.empty())
            host.SetDownloadBody(hostsim::DownloadBodyFromFile(dld));
        host.SetRefuseUnknownKeys(refuseUnknown);
        if (!faults.empty())
            host.SetFaults(LoadFaults(faults));
        std::signal(SIGINT, OnSignal);
        std::signal(SIGTERM, OnSignal);
        host.Start(static_cast<std::uint16_t>(port));
        // Prints the host's own port, since --port 0 lets the system choose one. The flush gets
        // the line out at once when stdout is a pipe.
        std::printf("listening on 127.0.0.1:%u\n", host.Port());
        std::fflush(stdout);
        while (!g_stop)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        host.Stop();
        if (!log.empty())
            host.WriteLog(log);
        else
            std::fputs(host.LogText().c_str(), stdout);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "marvessa_hostsim: %s\n", error.what());
        return 1;
    }
    return 0;
}
