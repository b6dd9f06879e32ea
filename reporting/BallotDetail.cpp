/*
 * Turns one ballot record into the strings a viewer shows and orders the rows of the ballot list.
 * BallotDetailText walks the ballot's issues and takes one vote bit per listed candidate, so the
 * marks are right only if both maps list races and candidates in the order the bits were stored.
 * Write-ins are then put into the race sections built before them. ReadRegistration feeds both the
 * detail text and the challenged row.
 */
#include "reporting/BallotDetail.h"

#include <strings.h>

#include <map>
#include <vector>

#include "election/util/TokenArchive.h"

namespace {

// Compares instead of subtracting, because a difference of two 32-bit fields such as 2147483647
// and -1 would not fit an int.
int ThreeWay(long long a, long long b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

// The size of strcasecmp's result is unspecified, so it is cut to -1, 0 or 1 before the direction
// multiplies it.
int Sign(int value) {
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

}  // namespace

CRegistration ReadRegistration(const std::string& voterText) {
    CTokenArchive archive(voterText);
    CRegistration r;
    // This order is the order of the tokens in the text; moving a field here would put values into
    // the wrong members.
    for (std::string* field : {&r.lastName, &r.firstName, &r.middleInitial, &r.birthYear, &r.street, &r.city,
                               &r.state, &r.zip})
        archive.ReadString(*field);
    return r;
}

std::string BallotDetailText(CBallotRecord& ballot, const CBallotIssuesMap& ballotIssues,
                             const CIssueInfoMap& issueInfo) {
    ballot.ResetCursors();
    std::string text;
    if (ballot.flags & CBallotRecord::kNotCounted) {
        const CRegistration r = ReadRegistration(ballot.challengedVoterText);
        text += "** CHALLENGED VOTER **\r\nSN:\t" + std::to_string(ballot.voterSerial) + "\r\nName:\t" + r.lastName +
                ", " + r.firstName + " " + r.middleInitial + "\r\nBirthYear:\t" + r.birthYear + "\r\nAddress:\t" +
                r.street + "\r\nCity:\t" + r.city + "\r\nState:\t" + r.state + "\r\nZipCode:\t" + r.zip + "\r\n";
    }
    text += "Ballot " + std::to_string(ballot.BallotID) + "\r\n";

    // One section per issue of the ballot, in ballot order, and one after
    // them for write-ins that name no issue of this ballot.
    std::vector<std::string> sections;
    CBallotIssues issues;
    if (ballotIssues.Lookup(CId(ballot.BallotID), issues)) {
        for (int i = 0; i < issues.Issues.GetSize(); ++i) {
            const int issueId = issues.Issues[i].IssueID;
            CIssueInfo info;
            issueInfo.Lookup(CId(issueId), info);
            std::string section = "Race: " + std::to_string(issueId) + " " + info.Description + "\r\n";
            for (int c = 0; c < info.Candidates.GetSize(); ++c) {
                const CCandidateEntry& choice = info.Candidates[c];
                // Takes one bit for each candidate, marked or not; leaving one out would shift the
                // marks of all later candidates and races.
                section += std::to_string(choice.ConsiderationID) + " [" + (ballot.NextVoteBit() ? "X" : "   ") +
                           "] - " + choice.Text + "\r\n";
            }
            sections.push_back(std::move(section));
        }
    }
    const std::size_t issueCount = sections.size();
    // The extra section sits at index issueCount, so a write-in has a target even when the ballot
    // has no issues. Nothing is added to the vector after this, which keeps the references taken
    // in the loop valid.
    sections.emplace_back();

    std::string writeIn;
    std::int32_t issueIndex = 0;
    std::uint8_t slot = 0, line = 0;
    bool first = true;
    std::int32_t previousIndex = 0;
    int number = 0;
    while (ballot.NextWriteIn(writeIn, issueIndex, slot, line)) {
        // The sign is tested before the cast, which would turn -1 into a huge index. With 3 races,
        // index 2 picks the last race, while 3 and -1 both pick the extra section.
        const bool inRange = issueIndex >= 0 && static_cast<std::size_t>(issueIndex) < issueCount;
        std::string& section = sections[inRange ? static_cast<std::size_t>(issueIndex) : issueCount];
        // A heading is due whenever the index changes: 0, 0, 2 gives one heading in each of two
        // races, while the numbers run on as 1, 2, 3.
        if (first || issueIndex != previousIndex)
            section += "Write-Ins\r\n";
        first = false;
        previousIndex = issueIndex;
        section += std::to_string(++number) + " - " + writeIn + "\r\n";
    }
    for (const std::string& section : sections)
        text += section;
    return text;
}

CChallengedRow ChallengedRowTexts(const CBallotRecord& ballot) {
    const CRegistration r = ReadRegistration(ballot.challengedVoterText);
    return {r.lastName + ", " + r.firstName + " " + r.middleInitial, r.birthYear, r.street,
            r.city + ", " + r.state + ", " + r.zip};
}

const char* CountedText(std::int32_t flags) {
    return (flags & CBallotRecord::kNotCounted) ? "No" : "Yes";
}

int CompareBallotRows(const CBallotRowKey& a, const CBallotRowKey& b, int column, int direction) {
    const int sign = direction < 0 ? -1 : 1;
    switch (column) {
    case 0:
        return ThreeWay(a.serial, b.serial) * sign;
    case 1:
        return ThreeWay(a.reserved, b.reserved) * sign;
    case 2:
        return ThreeWay(a.ballotId, b.ballotId) * sign;
    case 3:
        return Sign(strcasecmp(a.level1Name.c_str(), b.level1Name.c_str())) * sign;
    case 4:
        return Sign(strcasecmp(a.level2Name.c_str(), b.level2Name.c_str())) * sign;
    case 5:
        return ThreeWay(a.position, b.position);
    default:
        return 0;
    }
}
