#include "HostElection.h"

#include <algorithm>
#include <map>

#include "DownloadWriter.h"

namespace hostsim {

std::string DownloadBody(const electiongen::Election& election) {
    return electiongen::EncodeDownload(election, 3).substr(8);
}

ElectionModel ModelFromElection(const electiongen::Election& election) {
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
        std::sort(candidates.begin(), candidates.end());
        for (const auto& candidate : candidates)
            issue.candidateIds.push_back(candidate.second);
        issues[contest.issueId] = issue;
    }
    ElectionModel model;
    for (const electiongen::Ballot& ballot : election.ballots) {
        std::vector<HostIssue>& list = model[ballot.ballotId];
        for (const electiongen::BallotIssue& entry : ballot.issues)
            list.push_back(issues[entry.issueId]);
    }
    return model;
}

std::int32_t DownloadKey(const electiongen::Election& election) {
    return election.firstEntries.empty() ? static_cast<std::int32_t>(0xDEADBEEFu) : election.firstEntries.front().id;
}

}  // namespace hostsim
