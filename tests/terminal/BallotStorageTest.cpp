// What the ballot storage check finds on folders whose room and
// writability the file layer's fault plan sets.

#include <filesystem>
#include <functional>
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "platform/FileFaultPlan.h"
#include "terminal/BallotStorageCheck.h"

namespace fs = std::filesystem;

// What the check finds: the medium before the internal disk, at the margin's
// edge, before the election folder is made and with the medium taken out.
TEST(BallotStorageCheckTest, TheFirstFaultFoundNamesItsPlaceAndCause) {
    using Check = CBallotStorageCheck;
    constexpr std::uint64_t margin = Check::kMarginBytes;
    testsupport::TempDir root;
    const std::string media = root.folder() + "media/", disk = root.folder() + "disk/";
    struct Case {
        const char* name;
        std::function<void()> limits;
        Check::Fault fault;
        Check::Place place;
        std::string details;  // "" when none
    };
    const Case cases[] = {
        {"room on both", [] {}, Check::Fault::none, Check::Place::medium, ""},
        {"exactly the margin", [&] { CFileFaultPlan::LimitSpace(media, margin); }, Check::Fault::none,
         Check::Place::medium, ""},
        {"a byte short", [&] { CFileFaultPlan::LimitSpace(media, margin - 1); }, Check::Fault::full,
         Check::Place::medium,
         "the election medium is full (" + media + ": " + std::to_string(margin - 1) + " bytes free, " +
             std::to_string(margin) + " needed)"},
        {"medium before disk",
         [&] {
             CFileFaultPlan::LimitSpace(disk, 0);
             CFileFaultPlan::ProtectFolder(media);
         },
         Check::Fault::writeProtected, Check::Place::medium, "the election medium is write-protected (" + media + ")"},
        {"disk", [&] { CFileFaultPlan::ProtectFolder(disk); }, Check::Fault::writeProtected,
         Check::Place::internalDisk, "the internal disk is write-protected (" + disk + ")"},
        {"election folder not made yet", [&] { fs::remove(disk); }, Check::Fault::none, Check::Place::medium, ""},
        {"medium taken out", [&] { fs::remove(media); }, Check::Fault::notExamined, Check::Place::medium,
         "the election medium cannot be examined (" + media + ": No such file or directory)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directories(media);
        fs::create_directories(disk);
        c.limits();
        const Check::Finding finding = Check(media, disk).Check();
        CFileFaultPlan::ClearLimits();
        EXPECT_EQ(finding.fault, c.fault);
        EXPECT_EQ(finding.Details(), c.details);
        if (!finding.Ok()) {
            EXPECT_EQ(finding.place, c.place);
            EXPECT_EQ(c.details.rfind(finding.Reason() + " (", 0), 0u) << finding.Reason();
        }
    }
}
