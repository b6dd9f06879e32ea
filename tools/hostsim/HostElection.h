#pragma once
// What the simulated host knows of an election it made: the body of its
// download and the ballots' issues for checking uploads. Taken from the
// election generator's description, the host's own view of the election.

#include <string>

#include "Election.h"
#include "HostSimulator.h"

namespace hostsim {

// The download file's bytes after its magic and version word (version 3).
std::string DownloadBody(const electiongen::Election& election);

// The body of an existing download file (gzip): its bytes after the magic
// and the version word. Throws std::runtime_error when the file cannot be
// read or is not a download file.
std::string DownloadBodyFromFile(const std::string& path);

// Each ballot's issues in ballot order; candidates in the order of their
// consideration ids, the write-in choice apart.
ElectionModel ModelFromElection(const electiongen::Election& election);

// The key every total of an upload carries: the first entry of the first list.
std::int32_t DownloadKey(const electiongen::Election& election);

}  // namespace hostsim
