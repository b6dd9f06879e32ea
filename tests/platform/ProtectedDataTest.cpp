/*
 * Round-trips secrets through ProtectSecret and UnprotectSecret, then spoils one condition at a
 * time and expects a refusal: the purpose, the form, the key file's mode, the machine. The key
 * file is found through MachineKeyPath, and a ScopedRegistryRoot gives each test a key of its own.
 * The last test repeats key creation in child processes killed at successive file operations.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "CrashHarness.h"
#include "TestSupport.h"
#include "platform/ProtectedData.h"

using testsupport::ScopedRegistryRoot;

TEST(ProtectedData, ASecretComesBackOnlyForItsPurposeAndIsNeverStoredReadable) {
    ScopedRegistryRoot root;
    const std::string form = ProtectSecret("dial-in s3cret", "PPPPassword");
    EXPECT_TRUE(IsProtectedSecret(form));
    EXPECT_EQ(form.find("s3cret"), std::string::npos);
    EXPECT_NE(form, ProtectSecret("dial-in s3cret", "PPPPassword"));  // a fresh nonce each time
    EXPECT_EQ(UnprotectSecret(form, "PPPPassword"), "dial-in s3cret");
    EXPECT_EQ(UnprotectSecret(ProtectSecret("", "PPPPassword"), "PPPPassword"), "");
    EXPECT_THROW(UnprotectSecret(form, "Other"), CProtectedDataException);

    struct stat info;
    ASSERT_EQ(stat(MachineKeyPath().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(ProtectedData, AChangedFormAnotherMachineOrAnOpenKeyFileIsRefused) {
    std::string form;
    {
        ScopedRegistryRoot root;
        form = ProtectSecret("secret", "PPPPassword");
        std::string flipped = form;
        // Swapping to 'B' when the character is already 'A' guarantees a real change whatever the
        // form contains.
        flipped[flipped.size() - 6] = flipped[flipped.size() - 6] == 'A' ? 'B' : 'A';
        EXPECT_THROW(UnprotectSecret(flipped, "PPPPassword"), CProtectedDataException);
        EXPECT_THROW(UnprotectSecret("secret", "PPPPassword"), CProtectedDataException);
        EXPECT_THROW(UnprotectSecret("protected:v1:AAAA", "PPPPassword"), CProtectedDataException);
        // This comes last in the block because the loosened mode makes even the intact form
        // unusable from here on.
        chmod(MachineKeyPath().c_str(), 0644);
        EXPECT_THROW(UnprotectSecret(form, "PPPPassword"), CProtectedDataException);
    }
    // A new root has no key from the first one, so the intact form now meets a different machine
    // key.
    ScopedRegistryRoot otherMachine;
    EXPECT_THROW(UnprotectSecret(form, "PPPPassword"), CProtectedDataException);
}

// The machine key is made on first use: a program that dies at any step of
// making it leaves either no key (the next use makes one) or the whole key.
// A key file emptied by an earlier death is made anew.
TEST(ProtectedData, AProgramKilledWhileMakingTheKeyLeavesNoHalfKey) {
    ScopedRegistryRoot root;
    auto firstUse = [](const crash::Reporter& reporter) { reporter.Report(ProtectSecret("s", "PPPPassword")); };
    auto noKey = [] { std::filesystem::remove(MachineKeyPath()); };
    const auto operations = crash::OperationsOf(noKey, firstUse);
    // Guards against a recording that found too few steps, which would let the loops below pass
    // while testing little.
    ASSERT_GE(operations.size(), 3u);
    for (const auto action : {CFileFaultPlan::Action::killAfter, CFileFaultPlan::Action::killTorn}) {
        for (std::size_t n = 1; n <= operations.size(); ++n) {
            SCOPED_TRACE(operations[n - 1] + (action == CFileFaultPlan::Action::killTorn ? " (torn)" : ""));
            // The check at the end of the previous pass made a key, so it must go or the child
            // would have nothing to create.
            noKey();
            const crash::ChildRun run = crash::RunInChild(firstUse, action, n);
            ASSERT_TRUE(run.killed);
            const std::string form = ProtectSecret("after", "PPPPassword");
            EXPECT_EQ(UnprotectSecret(form, "PPPPassword"), "after");
        }
    }
    testsupport::WriteFileBytes(MachineKeyPath(), "");
    // The mode is set to 0600 so that emptiness is the file's only defect; an open mode is a
    // reason for refusal by itself.
    chmod(MachineKeyPath().c_str(), 0600);
    EXPECT_EQ(UnprotectSecret(ProtectSecret("again", "PPPPassword"), "PPPPassword"), "again");
}
