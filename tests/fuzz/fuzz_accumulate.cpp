// Decodes each input as the payload of a ballot record and adds it to the
// totals of a small election (issues that allow one and two choices, a
// write-in line, ballots of several issues). Whatever the record holds, the
// ballot is either refused with an exception, adding nothing, or counted once
// as cast with no counter below zero and every issue counted exactly once as
// blank, overvoted or chosen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

#include "../election/SmallElection.h"
#include "election/BallotRecord.h"
#include "election/RecordBuffer.h"
#include "election/ResultsAccumulator.h"
#include "election/util/BuildSettings.h"
#include "election/util/ProgramVariant.h"
#include "platform/DaoDatabase.h"
#include "platform/DaoWorkspace.h"
#include "platform/Exception.h"

namespace fs = std::filesystem;

namespace {

// The small election in a copy of the terminal's template database, the maps
// loaded once; each input works on a copy of this accumulator.
struct Election {
    Election() {
        char pattern[] = "/tmp/fuzz-accumulate-XXXXXX";
        if (!mkdtemp(pattern))
            std::abort();
        folder = pattern;
        const fs::path system = fs::path(MARVESSA_BINARY_DIR) / "system";
        fs::copy_file(system / "election.mdb", folder / "election.mdb");
        SetProgramVariant(ProgramVariant::Terminal);
        CDaoWorkspace::InitializeEngine();
        CDaoWorkspace::SetSystemDB((system / "Tessaly.MDW").string());
        workspace.Create("ZTK Workspace", "ZTK Admin", WorkspacePassword());
        workspace.Append();
        database = std::make_unique<CDaoDatabase>(&workspace);
        database->Open((folder / "election.mdb").string());
        testsupport::InsertSmallElection(*database);
        database->Execute("UPDATE [Issue] SET [MaxSelections] = 2 WHERE [IssueID] = 100");
        accumulator = std::make_unique<CResultsAccumulator>(*database, CElectionHeader(), folder.string() + "/");
        accumulator->LoadMaps();
    }
    ~Election() {
        accumulator.reset();
        database.reset();
        workspace.Close();
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    fs::path folder;
    CDaoWorkspace workspace;
    std::unique_ptr<CDaoDatabase> database;
    std::unique_ptr<CResultsAccumulator> accumulator;
};

Election& TheElection() {
    static Election election;
    return election;
}

long Sum(const CCountMap& counts) {
    long total = 0;
    for (const auto& [id, count] : counts) {
        if (count < 0)
            __builtin_trap();
        total += count;
    }
    return total;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CBallotRecord ballot;
    try {
        CRecordBuffer buffer(CByteArray(data, data + size));
        ballot.Decode(buffer);
    } catch (const CException&) {
        return 0;
    }
    CResultsAccumulator accumulator = *TheElection().accumulator;
    try {
        accumulator.AccumulateBallot(ballot);
    } catch (const CException&) {
        if (!accumulator.Totals().IsEmpty())  // refused: nothing added
            __builtin_trap();
        return 0;
    }
    CBallotIssues issues;
    if (!accumulator.BallotIssues().Lookup(CId(ballot.BallotID), issues))
        __builtin_trap();
    long cast = 0, issueCounts = 0;
    for (const auto& [key, boundary] : accumulator.Totals()) {
        cast += Sum(boundary.BallotsCast);
        for (const auto& [issueId, totals] : boundary.Issues) {
            const long votes = Sum(totals.Votes);
            if (totals.Blank < 0 || totals.Over < 0 || totals.Under < 0)
                __builtin_trap();
            const long chosen = votes + totals.WriteIns.GetSize() > 0 ? 1 : 0;
            if (totals.Over > 0 && (votes > 0 || totals.WriteIns.GetSize() > 0 || totals.Under > 0))
                __builtin_trap();
            issueCounts += totals.Blank + totals.Over + chosen;
        }
    }
    // The ballot's issues are distinct in the small election, so each of them
    // is counted exactly once.
    if (cast != 1 || issueCounts != issues.Issues.GetSize())
        __builtin_trap();
    return 0;
}
