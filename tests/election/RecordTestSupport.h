#pragma once
// Shared by the record-file tests: an election header, the two copy folders
// and a way to catch the text of a failure.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "election/ElectionHeader.h"
#include "election/RedundantRecordFile.h"
#include "election/util/APPException.h"

namespace recordtest {

using testsupport::ReadFileBytes;
using testsupport::WriteFileBytes;

inline CElectionHeader ExampleHeader() {
    CElectionHeader header;
    header.systemCode = "ZTK";
    header.ElectionID = 12;
    header.Description = "General";
    header.VoteCenterKey = 3;
    header.VoteCenterLabel = "North 7";
    header.CounterBatchKey = 41;
    header.CounterBatchId = 1;
    header.DownloadVersion = 2;
    header.pollStatus = 3;
    return header;
}

// The text a handler would show for what the call throws; "" when it returns.
inline std::string ErrorOf(const std::function<void()>& call) {
    try {
        call();
    } catch (const CException& e) {
        return CaughtErrorText(e);
    }
    return "";
}

// A main folder (internal disk) and a secondary folder (medium) in a fresh temporary folder.
struct CopyFolders {
    testsupport::TempDir dir;
    std::string main = dir.folder() + "election/";
    std::string medium = dir.folder() + "medium/";
    std::filesystem::path MainFile(const std::string& name) const { return main + name; }
    std::filesystem::path MediumFile(const std::string& name) const { return medium + name; }
};

// A copy as a power cut can leave it in the middle of an append: the header
// already rewritten to count the new record, the record only partly on disk.
// before/after: the copy's bytes before and after the whole append; keep: the
// bytes of the record that reached the disk; zeroFilled: the file grew to its
// full length but the rest of the record reads as zeros.
inline std::string TornAppend(const std::string& before, const std::string& after, std::size_t keep,
                              bool zeroFilled = false) {
    std::string torn = after.substr(0, before.size() + keep);
    if (zeroFilled)
        torn.resize(after.size(), '\0');
    return torn;
}

// Where a record of the given stored size is cut: before its first byte, inside
// and after each frame field, inside the data, one byte short.
inline std::vector<std::size_t> CutPoints(std::size_t recordSize) {
    return {0, 1, 3, 4, 7, 8, 11, 12, 13, recordSize / 2, recordSize - 8, recordSize - 1};
}

// A power cut inside one copy's append, at every cut point, in either copy, for
// a record file of kind File. append(file, i) appends the i-th record of a run
// (the same i gives the same bytes). Two records are acknowledged; the third
// append is torn:
// - torn in the main copy while the secondary copy still counts two: the
//   append never returned, the main copy goes back to two records;
// - torn in the secondary copy after the main copy took it whole: the
//   secondary copy gets the record from the main copy.
// Either way the file opens, both copies hold what was acknowledged, and the
// next append leaves both copies as an uninterrupted run would.
template <class File, class Append>
void CheckPowerCutsInsideOneCopy(const Append& append) {
    const auto run = [&](const std::vector<int>& records) {
        CopyFolders f;
        File file(ExampleHeader(), f.main, f.medium);
        file.Open(CRedundantRecordFile::modeCreateFile);
        std::vector<std::string> states{ReadFileBytes(f.MainFile(file.GetBaseName()))};
        for (int i : records) {
            append(file, i);
            EXPECT_EQ(ReadFileBytes(f.MediumFile(file.GetBaseName())), ReadFileBytes(f.MainFile(file.GetBaseName())));
            states.push_back(ReadFileBytes(f.MainFile(file.GetBaseName())));
        }
        return states;
    };
    // The torn record is longer than the one appended after the roll-back, so
    // whatever is left of it must not survive behind the new one.
    const std::vector<std::string> torn = run({1, 2, 30, 4});
    const std::vector<std::string> rolledBack = run({1, 2, 3});
    const std::string& before = torn[2];
    const std::string& after = torn[3];
    const std::size_t recordSize = after.size() - before.size();

    for (const bool mainTorn : {true, false}) {
        for (const bool zeroFilled : {false, true}) {
            for (const std::size_t keep : CutPoints(recordSize)) {
                SCOPED_TRACE(std::string(mainTorn ? "main" : "secondary") + " keeps " + std::to_string(keep) +
                             (zeroFilled ? " of a zero-filled record" : " of a cut record"));
                CopyFolders f;
                std::filesystem::create_directories(f.main);
                std::filesystem::create_directories(f.medium);
                File file(ExampleHeader(), f.main, f.medium);
                const std::string name = file.GetBaseName();
                const std::string tornCopy = TornAppend(before, after, keep, zeroFilled);
                WriteFileBytes(f.MainFile(name), mainTorn ? tornCopy : after);
                WriteFileBytes(f.MediumFile(name), mainTorn ? before : tornCopy);

                ASSERT_EQ(ErrorOf([&] { file.Open(CRedundantRecordFile::modeOpenExisting); }), "");
                for (int copies : {1, 2}) {
                    CElectionHeader stored;
                    file.ReadHeader(stored, copies);
                    EXPECT_EQ(stored, file.GetHeader());
                }
                if (mainTorn) {
                    EXPECT_EQ(file.GetHeader().recordCount, 2);
                    EXPECT_EQ(ReadFileBytes(f.MainFile(name)).substr(0, before.size()), before);
                    EXPECT_EQ(ReadFileBytes(f.MediumFile(name)), before);
                    append(file, 3);
                    EXPECT_EQ(ReadFileBytes(f.MainFile(name)), rolledBack[3]);
                    EXPECT_EQ(ReadFileBytes(f.MediumFile(name)), rolledBack[3]);
                } else {
                    EXPECT_EQ(file.GetHeader().recordCount, 3);
                    EXPECT_EQ(ReadFileBytes(f.MainFile(name)), after);
                    EXPECT_EQ(ReadFileBytes(f.MediumFile(name)), after);
                    append(file, 4);
                    EXPECT_EQ(ReadFileBytes(f.MainFile(name)), torn[4]);
                    EXPECT_EQ(ReadFileBytes(f.MediumFile(name)), torn[4]);
                }
            }
        }
    }
}

}  // namespace recordtest
