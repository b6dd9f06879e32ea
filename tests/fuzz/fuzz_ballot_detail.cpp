// Decodes a ballot record from arbitrary bytes and runs it through what the
// ballot viewers show of it: the detail text against a small election (two
// ballots, three issues, one of them shared) and the challenged-voter row.
// Damaged ballots may only raise the application exception.
#include <cstddef>
#include <cstdint>
#include <string>

#include "election/BallotRecord.h"
#include "election/RecordBuffer.h"
#include "election/util/APPException.h"
#include "reporting/BallotDetail.h"

namespace {

struct Election {
    Election() {
        issueInfo.InitHashTable(17);
        ballotIssues.InitHashTable(17);
        AddIssue(100, "Mayor", 3);
        AddIssue(200, "Question", 2);
        AddIssue(300, "Governor", 0);
        AddBallot(1, {100, 200});
        AddBallot(2, {300, 100, 400});  // 400 has no issue row
    }
    void AddIssue(int id, const char* name, int choices) {
        CIssueInfo& info = issueInfo[CId(id)];
        info.IssueID = id;
        info.Description = name;
        info.MaxSelections = 1;
        for (int c = 1; c <= choices; ++c)
            info.Candidates.Add({c, 0, "Choice " + std::to_string(c)});
    }
    void AddBallot(int id, std::initializer_list<int> issues) {
        CBallotIssues& ballot = ballotIssues[CId(id)];
        ballot.BallotID = id;
        for (int issue : issues)
            ballot.Issues.Add({issue, 0});
    }
    CIssueInfoMap issueInfo;
    CBallotIssuesMap ballotIssues;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Election election;
    CRecordBuffer buffer(CByteArray(data, data + size));
    CBallotRecord ballot;
    try {
        ballot.Decode(buffer);
    } catch (const CAPPException&) {
        return 0;
    }
    try {
        const std::string text = BallotDetailText(ballot, election.ballotIssues, election.issueInfo);
        if (text.find("Ballot ") == std::string::npos)
            __builtin_trap();
    } catch (const CAPPException&) {
    }
    try {
        ChallengedRowTexts(ballot);
    } catch (const CAPPException&) {
    }
    CountedText(ballot.flags);
    return 0;
}
