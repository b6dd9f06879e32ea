// One upload entry from ballots: vote-bit regions, tallies as the results
// accumulation counts them, the bytes on the wire, and the 16-bit counts.

#include <gtest/gtest.h>

#include <tuple>

#include "../reporting/stream/MemoryFile.h"
#include "HostSimulator.h"
#include "TestSupport.h"
#include "election/BallotResultsFile.h"
#include "election/util/ProgramVariant.h"
#include "election/util/APPException.h"
#include "reporting/stream/DownloadArchive.h"
#include "reporting/transfer/UploadResults.h"
#include "reporting/transfer/UploadResultsDlg.h"

namespace {

// The test of the bytes on the wire spells this key out as 71 D5 0A 00, lowest byte first, since
// 710001 is 0x000AD571. The two have to change together.
constexpr std::int32_t kKey = 710001;

// Ballot 1: issue 10 with three candidates (31, 32, 33), MaxSelections 2 and
// write-in candidate 39 (5 positions); issue 20 with candidates 41, 42, one
// choice, no write-ins (2 positions).
CUploadResults MakeResults() {
    CIssueInfoMap info;
    // The hash table is sized before the first lookup, because indexing with [] is what creates
    // the entries filled in below.
    info.InitHashTable(kIssueInfoTableSize);
    CIssueInfo& first = info[CId(10)];
    first.IssueID = 10;
    first.MaxSelections = 2;
    first.WriteInCandidate = 39;
    // The first value is the candidate's place counted from 1: 31, 32 and 33 give 1, 2 and 3. The
    // second issue does the same with 41 and 42.
    for (int c : {31, 32, 33})
        first.Candidates.Add(CCandidateEntry{c - 30, c, ""});
    CIssueInfo& second = info[CId(20)];
    second.IssueID = 20;
    second.MaxSelections = 1;
    // -1 stands for no write-in candidate. Such an issue gets positions for its candidates alone,
    // so issue 20 takes 2 where issue 10 takes 3 + 2 = 5.
    second.WriteInCandidate = -1;
    for (int c : {41, 42})
        second.Candidates.Add(CCandidateEntry{c - 40, c, ""});
    CBallotIssuesMap ballots;
    ballots.InitHashTable(kBallotIssuesTableSize);
    CBallotIssues& ballot = ballots[CId(1)];
    ballot.BallotID = 1;
    ballot.Issues.Add(CBallotIssueEntry{10, 0});
    ballot.Issues.Add(CBallotIssueEntry{20, 0});
    CUploadResults results;
    results.SetMaps(ballots, info);
    results.SetDownloadKey(CId(kKey));
    return results;
}

// The host's own view of the same ballot.
hostsim::ElectionModel HostModel() {
    // These ids, limits and write-in candidates have to stay equal to those in MakeResults.
    // Otherwise the host's recomputed totals differ from the entry's even though both count
    // correctly.
    return {{1, {{10, {31, 32, 33}, 2, 39}, {20, {41, 42}, 1, -1}}}};
}

// The bits are the marks on printed candidates only, in ballot order: three for issue 10, then two
// for issue 20. Write-in marks come from the write-in records, each with an issue index from 0 and
// a slot within that issue. A flags value other than 0 also fills in the voter serial 77 and the
// quoted voter text.
CBallotRecord Ballot(std::vector<int> bits, std::vector<CBallotWriteIn> writeIns = {}, int flags = 0) {
    CBallotRecord ballot;
    ballot.Init(1, 5, 101, -1, 0x12345, flags, flags ? 77 : 0, flags ? "\"Roe\"" : "");
    ballot.serial = 4242;
    for (int bit : bits)
        ballot.AppendVoteBit(bit != 0);
    for (const CBallotWriteIn& w : writeIns)
        ballot.AddWriteIn(w.text, w.issueIndex, w.slot, w.line);
    return ballot;
}

// Turns the entry's three maps into the host simulator's form so that both can be compared with
// one ==. The order timesCounted, overvotes, blank, undervotes is positional and has to match the
// fields on the host side.
hostsim::Totals AsHostTotals(const CUploadEntry& entry) {
    hostsim::Totals t;
    auto key = [](const CIdTriple& k) {
        return hostsim::TotalKey{k.pair.first.GetValue(), k.pair.second.GetValue(), k.third.GetValue()};
    };
    for (const auto& [k, n] : entry.ballotsCast)
        t.ballotsCast[key(k)] = n;
    for (const auto& [k, v] : entry.issueTallies)
        t.issueTallies[key(k)] = {v.timesCounted, v.overvotes, v.blank, v.undervotes};
    // Zero counts are left out because the tests look up candidates with [], which adds an entry
    // for a candidate without votes. Such an entry says nothing about the ballot and must not
    // spoil the comparison.
    for (const auto& [k, n] : entry.candidateVotes)
        if (n != 0)
            t.candidateVotes[key(k)] = n;
    return t;
}

// Takes ints so that values above 127, such as 0xD5, can be listed without a narrowing error.
// Appending one char at a time also keeps zero bytes, where a string literal would end at the
// first one.
std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values)
        out += static_cast<char>(v);
    return out;
}

}  // namespace

// Runs each ballot through AccumulateBallot and checks the result twice: against the figures
// written in the table, and against totals the host simulator works out from the sent vote bits
// and write-ins alone.
TEST(UploadEntry, VoteBitsAndTalliesOfOneBallot) {
    struct Case {
        const char* name;
        CBallotRecord ballot;
        std::uint8_t bits;
        std::vector<std::string> writeIns;  // texts of the write-in records
        // Tallies of issues 10 and 20 as (blank, overvotes, undervotes); votes of 31, 39, 42.
        std::tuple<int, int, int> issue10, issue20;
        int votes31, votes39, votes42;
    };
    // In the expected byte the lowest bit is position 0. Candidates 31 to 33 take bits 0 to 2, the
    // write-in slots 3 and 4 take bits 3 and 4, and candidates 41 and 42 take bits 5 and 6. So the
    // marks {1, 0, 0, 0, 1} become 0b1000001: the fifth mark moves to bit 6 because the two
    // write-in places lie between the issues. An issue with too many marks also sends no write-in
    // text, as the last case shows.
    const std::vector<Case> cases = {
        {"one of two in issue 10, the second candidate of issue 20", Ballot({1, 0, 0, 0, 1}), 0b1000001, {},
         {0, 0, 1}, {0, 0, 0}, 1, 0, 1},
        {"nothing marked: two blanks, no undervote", Ballot({0, 0, 0, 0, 0}), 0, {}, {1, 0, 0}, {1, 0, 0}, 0, 0, 0},
        {"a write-in in slot 3 sets the fourth bit", Ballot({0, 0, 0, 1, 0}, {{"Ann", 0, 3, 0}}), 0b0101000, {"Ann"},
         {0, 0, 1}, {0, 0, 0}, 0, 1, 0},
        {"a write-in of two lines is one mark and one record",
         Ballot({1, 0, 0, 0, 0}, {{"Ann", 0, 4, 0}, {"Lee", 0, 4, 1}}), 0b0010001, {"Ann Lee"}, {0, 0, 0}, {1, 0, 0},
         1, 1, 0},
        {"two write-ins fill the two choices", Ballot({0, 0, 0, 0, 0}, {{"A", 0, 3, 0}, {"B", 0, 4, 0}}), 0b0011000,
         {"A", "B"}, {0, 0, 0}, {1, 0, 0}, 0, 2, 0},
        // More marks than an issue allows: one overvote there and nothing
        // else; the bits still show every mark.
        {"both candidates of the vote-for-one issue", Ballot({1, 0, 0, 1, 1}), 0b1100001, {}, {0, 0, 1}, {0, 1, 0},
         1, 0, 0},
        {"three marks and a write-in in the vote-for-two issue", Ballot({1, 1, 1, 0, 1}, {{"Ann", 0, 3, 0}}),
         0b1001111, {}, {0, 1, 0}, {0, 0, 0}, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CUploadResults results = MakeResults();
        CUploadEntry entry;
        // The table is const, so the call gets a copy of its own.
        CBallotRecord ballot = c.ballot;
        results.AccumulateBallot(ballot, entry);
        // Fatal on purpose, since the next line indexes the first ballot.
        ASSERT_EQ(entry.ballots.size(), 1u);
        const CUploadBallot& sent = entry.ballots[0];
        EXPECT_EQ(sent.voteBits, std::vector<std::uint8_t>{c.bits});  // 7 positions: one byte
        std::vector<std::string> texts;
        for (const CUploadWriteIn& w : sent.writeIns) {
            EXPECT_EQ(w.candidateId, 39);
            texts.push_back(w.text);
        }
        EXPECT_EQ(texts, c.writeIns);
        // The three maps share this pair of download key and level-2 id. Only the third id
        // differs: the issue in issueTallies, the candidate in candidateVotes and the ballot in
        // ballotsCast.
        const CIdPair where(CId(kKey), CId(101));
        const CIssueTally t10 = entry.issueTallies[CIdTriple(where, CId(10))];
        const CIssueTally t20 = entry.issueTallies[CIdTriple(where, CId(20))];
        EXPECT_EQ(std::make_tuple(t10.blank, t10.overvotes, t10.undervotes), c.issue10);
        EXPECT_EQ(std::make_tuple(t20.blank, t20.overvotes, t20.undervotes), c.issue20);
        EXPECT_EQ(t10.timesCounted, 1);
        EXPECT_EQ(t20.timesCounted, 1);
        EXPECT_EQ(entry.candidateVotes[CIdTriple(where, CId(31))], c.votes31);
        EXPECT_EQ(entry.candidateVotes[CIdTriple(where, CId(39))], c.votes39);
        EXPECT_EQ(entry.candidateVotes[CIdTriple(where, CId(42))], c.votes42);
        EXPECT_EQ(entry.ballotsCast[CIdTriple(where, CId(1))], 1);
        // The host, from the ballot alone, comes to the same totals.
        std::vector<hostsim::BallotRecord> hostBallots(1);
        hostBallots[0].key = kKey;
        hostBallots[0].level2Id = 101;
        hostBallots[0].ballotId = 1;
        // The host gets the packed bits and records as sent, not the marks the ballot was built
        // from, so an error in the packing shows up as a difference in the totals.
        hostBallots[0].voteBits = sent.voteBits;
        for (const CUploadWriteIn& w : sent.writeIns)
            hostBallots[0].writeIns.push_back({w.candidateId, w.slot, w.text});
        EXPECT_EQ(hostsim::RecomputeTotals(hostBallots, HostModel()), AsHostTotals(entry));
    }
}

TEST(UploadEntry, ChallengedBallotNotYetAcceptedIsSentButCountsNowhere) {
    CUploadResults results = MakeResults();
    CUploadEntry entry;
    // Flags of 3 make this the challenged ballot that is not yet accepted. Marks on 31 and 41 set
    // bits 0 and 5 and the write-in in slot 3 sets bit 3, which gives the 0b0101001 expected
    // below.
    CBallotRecord ballot = Ballot({1, 0, 0, 1, 0}, {{"Ann", 0, 3, 0}}, 3);
    results.AccumulateBallot(ballot, entry);
    EXPECT_EQ(entry.ballotsCast.GetCount(), 0u);
    EXPECT_EQ(entry.issueTallies.GetCount(), 0u);
    EXPECT_EQ(entry.candidateVotes.GetCount(), 0u);
    const CUploadBallot& sent = entry.ballots.at(0);
    EXPECT_EQ(sent.flags, 3);
    EXPECT_EQ(sent.voterSerial, 77);
    EXPECT_EQ(sent.voterText, "\"Roe\"");
    EXPECT_EQ(sent.voteBits, std::vector<std::uint8_t>{0b0101001});
    // The write-in leaves its bit in the region, but its text does not go out while the ballot
    // stays out of the totals.
    EXPECT_TRUE(sent.writeIns.empty());
    EXPECT_EQ(sent.reserved, 0x2345);  // the low half
}

TEST(UploadEntry, BallotsThatDoNotFitAreRefusedWhole) {
    struct Case {
        const char* name;
        CBallotRecord ballot;
        std::string error;
    };
    CBallotRecord unknown = Ballot({0, 0, 0, 0, 0});
    unknown.BallotID = 9;
    // Issue 10 has write-in places in slots 3 and 4 only: slot 5 is past the end and slot 2
    // belongs to candidate 33. The ballot has issue indexes 0 and 1, so index 2 names no issue.
    const std::vector<Case> cases = {
        {"a ballot the election does not know", unknown, "Ballot 9 does not exist"},
        {"a write-in past its issue's places", Ballot({0, 0, 0, 0, 0}, {{"X", 0, 5, 0}}), "Internal Error"},
        {"a write-in on a candidate's position", Ballot({0, 0, 0, 0, 0}, {{"X", 0, 2, 0}}), "Internal Error"},
        {"a write-in in an issue without write-ins", Ballot({0, 0, 0, 0, 0}, {{"X", 1, 2, 0}}), "Internal Error"},
        {"a write-in of an issue the ballot lacks", Ballot({0, 0, 0, 0, 0}, {{"X", 2, 0, 0}}), "Internal Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CUploadResults results = MakeResults();
        CUploadEntry entry;
        CBallotRecord ballot = c.ballot;
        try {
            results.AccumulateBallot(ballot, entry);
            ADD_FAILURE() << "accepted";
        } catch (const CException& e) {
            EXPECT_EQ(CaughtErrorText(e), c.error);
        }
        // A refused ballot must leave the entry as it was, neither carried nor counted as cast. A
        // partial entry would make the totals disagree with the ballots sent.
        EXPECT_TRUE(entry.ballots.empty());
        EXPECT_EQ(entry.ballotsCast.GetCount(), 0u);
    }
}

TEST(UploadEntry, HeaderAndTotalsOnTheWire) {
    CUploadResults results = MakeResults();
    CUploadEntry entry;
    // Six different values, so that two fields written in the wrong order show up in the bytes.
    // Each goes out as four bytes, lowest first.
    entry.ElectionID = 1;
    entry.VoteCenterKey = 2;
    entry.VoteCenterId = 3;
    entry.CounterBatchKey = 4;
    entry.CounterBatchId = 5;
    entry.DownloadVersion = 6;
    entry.recordCount = 1;
    CBallotRecord ballot = Ballot({0, 0, 0, 0, 1}, {{"Al", 0, 3, 0}});
    results.AccumulateBallot(ballot, entry);

    MemoryFile header;
    CDownloadArchive out(header);
    entry.WriteHeader(out);
    EXPECT_EQ(header.bytes(), Bytes({1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 5, 0, 0, 0, 6, 0, 0, 0, 2, 0, 0, 0,
                                  1, 0, 0, 0, 0, 0}));

    MemoryFile totals;
    CDownloadArchive totalsOut(totals);
    entry.WriteTotals(totalsOut);
    const std::string key = Bytes({0x71, 0xD5, 0x0A, 0x00});  // 710001
    const std::string l2 = Bytes({101, 0, 0, 0});
    // The first 18 bytes are a 2-byte count and one association of four 4-byte values: key,
    // level-2 id, ballot id and number cast.
    const std::string& t = totals.bytes();
    // Ballots cast: one association.
    EXPECT_EQ(t.substr(0, 18), Bytes({1, 0}) + key + l2 + Bytes({1, 0, 0, 0, 1, 0, 0, 0}));
    // Issue tallies: two; each times counted, overvotes, blank, undervotes.
    EXPECT_EQ(t.substr(18, 2), Bytes({2, 0}));
    // The ballot at the end: serial, reserved, flags, the bit array, one write-in.
    const std::string tail = Bytes({0x92, 0x10, 0, 0, 0x45, 0x23, 0, 0}) + Bytes({1, 0, 0, 0, 0b1001000}) +
                             Bytes({1, 0, 39, 0, 0, 0, 3, 0, 2, 0}) + "Al";
    // Matched from the end, so the test need not know how long the tallies and votes before it
    // are. Serial 4242 is 0x1092, hence 92 10. The bit array has a 4-byte length and the write-in
    // text a 2-byte one. With flags of 0 no voter serial or text stands between the flags and the
    // bits.
    EXPECT_EQ(t.substr(t.size() - tail.size()), tail);
}

TEST(UploadEntry, CountsAbove65535CannotBeCarried) {
    MemoryFile file;
    CDownloadArchive out(file);
    EXPECT_NO_THROW(WriteUploadCount(out, 65535));
    // 65535 is the largest value 16 bits hold. 65536 would wrap to 0 and the reader would take the
    // data that follows for something else, so the writer has to throw.
    EXPECT_THROW(WriteUploadCount(out, 65536), CAPPException);

    CUploadEntry entry;
    entry.ballots.resize(65536);
    EXPECT_THROW(entry.WriteTotals(out), CAPPException);

    // The 65,536th ballot of an entry is refused before it counts anywhere.
    CUploadResults results = MakeResults();
    CUploadEntry full;
    // Filled to the limit with default ballots, so the next one is number 65536 and the check has
    // to come before the maps are touched.
    full.ballots.resize(65535);
    CBallotRecord ballot = Ballot({1, 0, 0, 0, 1});
    EXPECT_THROW(results.AccumulateBallot(ballot, full), CAPPException);
    EXPECT_EQ(full.ballots.size(), 65535u);
    EXPECT_EQ(full.ballotsCast.GetCount(), 0u);
    EXPECT_EQ(full.issueTallies.GetCount(), 0u);
    EXPECT_EQ(full.candidateVotes.GetCount(), 0u);
}

TEST(UploadEntry, CheckInStationTalliesALoadedTerminalsFileInItsLargerMaps) {
    // The variant is set through a free function and not handed to the objects, so it holds until
    // it is set again. The last line of the test puts this value back.
    const ProgramVariant previous = GetProgramVariant();
    SetProgramVariant(ProgramVariant::CheckIn);
    testsupport::TempDir folder;
    CElectionHeader header;
    header.systemCode = "ZTK";
    header.ElectionID = 12;
    header.VoteCenterKey = 3;
    header.CounterBatchKey = 41;
    header.CounterBatchId = 4;
    header.DownloadVersion = 2;
    header.pollStatus = 6;
    // The digits agree with the header above: VoteCenterKey 3, CounterBatchId 4 and
    // DownloadVersion 2.
    const std::string name = "VC3 CB4 DL2.brs";
    ASSERT_TRUE(IsLoadedResultsFileName(name));
    {
        // The braces end the life of the file object before AccumulateFile opens the same file by
        // name.
        CBallotResultsFile file(header, folder.folder(), "", CBallotResultsFile::Station::checkIn);
        file.Open(CRedundantRecordFile::modeCreateFile, name);
        for (int i = 0; i < 3; ++i) {
            CBallotRecord ballot = Ballot({1, 0, 0, 0, 1});
            file.AppendBallot(ballot);
        }
    }
    CUploadResults results = MakeResults();
    // The last argument becomes the entry's VoteCenterId. The header carries only the key, 3, so
    // the 9 checked below can come from nowhere else.
    results.AccumulateFile(header, folder.folder(), name, 9);
    ASSERT_EQ(results.Entries().size(), 1u);
    const CUploadEntry& entry = results.Entries()[0];
    EXPECT_EQ(entry.recordCount, 3);
    EXPECT_EQ(entry.VoteCenterId, 9);
    EXPECT_EQ(entry.CounterBatchId, 4);
    EXPECT_EQ(entry.ballots.size(), 3u);
    EXPECT_EQ(entry.issueTallies.GetHashTableSize(), 24541u);
    EXPECT_EQ(entry.candidateVotes.GetHashTableSize(), 24541u);
    EXPECT_EQ(entry.ballotsCast.GetHashTableSize(), 2231u);
    SetProgramVariant(previous);
}

// A ballot the count passes over (kept out of the totals, of a ballot style
// the election does not know) is passed over; one that would count ends the
// file there, as it ends the results accumulation.
TEST(UploadEntry, FileThatFailsPartwayKeepsOnlyTheBallotsRead) {
    testsupport::TempDir folder;
    CElectionHeader header;
    header.systemCode = "ZTK";
    header.ElectionID = 12;
    header.VoteCenterKey = 3;
    header.CounterBatchKey = 41;
    header.CounterBatchId = 1;
    header.DownloadVersion = 2;
    header.pollStatus = 5;
    {
        CBallotResultsFile file(header, folder.folder(), "");
        file.Open(CRedundantRecordFile::modeCreateFile);
        // Read in order: the first ballot is carried, the second passed over, the third carried,
        // and the fourth ends the file with the error. The fifth is never reached although it is
        // valid, which leaves 2.
        const std::pair<int, int> ballots[] = {{1, 0}, {9, 3}, {1, 0}, {9, 0}, {1, 0}};  // BallotID, flags
        for (const auto& [ballotId, flags] : ballots) {
            CBallotRecord ballot = Ballot({1, 0, 0, 0, 1}, {}, flags);
            ballot.BallotID = ballotId;
            file.AppendBallot(ballot);
        }
    }
    CUploadResults results = MakeResults();
    try {
        results.AccumulateFile(header, folder.folder(), "election.brs", 7);
        ADD_FAILURE() << "accepted";
    } catch (const CException& e) {
        EXPECT_EQ(CaughtErrorText(e), "Ballot 9 does not exist");
    }
    // The entry stays in the results after the exception, with the ballots read up to that point.
    ASSERT_EQ(results.Entries().size(), 1u);
    const CUploadEntry& entry = results.Entries()[0];
    EXPECT_EQ(entry.recordCount, 2);  // the entry claims only what it carries
    EXPECT_EQ(entry.ballots.size(), 2u);
    const CIdPair where(CId(kKey), CId(101));
    // The entry is a const reference and [] may insert, so the lookup works on a copy of the map.
    CIdTripleMap<std::int32_t> cast = entry.ballotsCast;
    EXPECT_EQ(cast[CIdTriple(where, CId(1))], 2);
}
