/*
 * Turns the generator's election into what the simulator needs: the download bytes to serve, the
 * ballot layout by which uploads are recounted, and the key ballots must carry. A download can
 * also come from a finished file. The functions share no state and leave the election unchanged.
 */
#include "HostElection.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <zlib.h>

#include "DownloadWriter.h"

namespace hostsim {

std::string DownloadBody(const electiongen::Election& election) {
    return electiongen::EncodeDownload(election, 3).substr(8);
}

std::string DownloadBodyFromFile(const std::string& path) {
    gzFile file = gzopen(path.c_str(), "rb");
    if (!file)
        throw std::runtime_error("cannot open " + path);
    std::string bytes;
    char buffer[65536];
    int got = 0;
    // gzread returns 0 at the end and a negative count on damaged data. It also passes
    // uncompressed files through, so the magic decides what is accepted.
    while ((got = gzread(file, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, static_cast<std::size_t>(got));
    const bool failed = got < 0;
    gzclose(file);
    if (failed || bytes.size() < 8 || bytes.compare(0, 4, "\x98\xC0\x2C\x01", 4) != 0)
        throw std::runtime_error(path + " is not an election download file");
    return bytes.substr(8);
}

ElectionModel ModelFromElection(const electiongen::Election& election) {
    // Contests are gathered by issue id first, since ballots refer to them by that id.
    std::map<std::int32_t, HostIssue> issues;
    for (const electiongen::Contest& contest : election.contests) {
        HostIssue issue;
        issue.issueId = contest.issueId;
        issue.maxSelections = contest.maxSelections;
        std::vector<std::pair<std::int32_t, std::int32_t>> candidates;  // consideration id, candidate id
        for (const electiongen::Choice& choice : contest.choices) {
            if (choice.writeIn == 1)
                issue.writeInCandidate = choice.candidateId;
            else
                candidates.emplace_back(choice.considerationId, choice.candidateId);
        }
        // Pairs sort by consideration id first, which gives the order of the vote bits.
        std::sort(candidates.begin(), candidates.end());
        for (const auto& candidate : candidates)
            issue.candidateIds.push_back(candidate.second);
        issues[contest.issueId] = issue;
    }
    ElectionModel model;
    for (const electiongen::Ballot& ballot : election.ballots) {
        // Creates the ballot's entry even when it has no issues.
        std::vector<HostIssue>& list = model[ballot.ballotId];
        for (const electiongen::BallotIssue& entry : ballot.issues)
            list.push_back(issues[entry.issueId]);
    }
    return model;
}

// An election without first entries gets the fixed key 0xDEADBEEF.
std::int32_t DownloadKey(const electiongen::Election& election) {
    return election.firstEntries.empty() ? static_cast<std::int32_t>(0xDEADBEEFu) : election.firstEntries.front().id;
}

}  // namespace hostsim
