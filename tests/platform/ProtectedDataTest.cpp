#include <gtest/gtest.h>

#include <sys/stat.h>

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
        flipped[flipped.size() - 6] = flipped[flipped.size() - 6] == 'A' ? 'B' : 'A';
        EXPECT_THROW(UnprotectSecret(flipped, "PPPPassword"), CProtectedDataException);
        EXPECT_THROW(UnprotectSecret("secret", "PPPPassword"), CProtectedDataException);
        EXPECT_THROW(UnprotectSecret("protected:v1:AAAA", "PPPPassword"), CProtectedDataException);
        chmod(MachineKeyPath().c_str(), 0644);
        EXPECT_THROW(UnprotectSecret(form, "PPPPassword"), CProtectedDataException);
    }
    ScopedRegistryRoot otherMachine;
    EXPECT_THROW(UnprotectSecret(form, "PPPPassword"), CProtectedDataException);
}
