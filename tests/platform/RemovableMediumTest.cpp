#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "platform/RemovableMedium.h"

namespace fs = std::filesystem;
using testsupport::TempDir;
using testsupport::WriteFileBytes;

namespace {

// A machine with a fixed disk sda (partition sda1, 8:1) and a removable disk
// sdb (partition sdb1, 8:17), described by files of the test's own.
struct FakeMachine {
    TempDir dir;
    CMediumSources sources;

    FakeMachine() {
        const fs::path sys = dir / "sys";
        for (auto [disk, removable] : {std::pair{"sda", "0\n"}, std::pair{"sdb", "1\n"}}) {
            fs::create_directories(sys / "devices" / disk / (std::string(disk) + "1"));
            WriteFileBytes(sys / "devices" / disk / "removable", removable);
        }
        fs::create_directories(sys / "dev/block");
        fs::create_directories(sys / "class/block");
        fs::create_directory_symlink("../../devices/sda/sda1", sys / "dev/block/8:1");
        fs::create_directory_symlink("../../devices/sdb/sdb1", sys / "dev/block/8:17");
        fs::create_directory_symlink("../../devices/sdb", sys / "class/block/sdb");
        for (const char* folder : {"usb", "stick", "floppy", "cardslot", "fixed"})
            fs::create_directories(dir / "media" / folder);
        const std::string media = fs::canonical(dir / "media").string();
        // sdb1 is absent from the device list: the reader has no card in it.
        WriteFileBytes(dir / "mountinfo",
                       "22 1 8:1 / / rw - ext4 /dev/sda1 rw\n"
                       "40 22 8:17 / " + media + "/usb rw - vfat /dev/sdb1 rw\n"
                       "41 22 8:17 / " + media + "/stick rw - ext4 /dev/sdb1 rw\n"
                       "42 22 8:1 / " + media + "/fixed rw - ext4 /dev/sda1 rw\n");
        WriteFileBytes(dir / "fstab",
                       "# device mount type options\n"
                       "/dev/sdb1 " + media + "/cardslot vfat noauto 0 0\n"
                       "UUID=1234 " + media + "/floppy vfat noauto 0 0\n");
        sources = {(dir / "mountinfo").string(), (dir / "fstab").string(), (sys / "dev/block").string(),
                   (sys / "class/block").string()};
    }
    std::string Root(const std::string& name) const { return (dir / "media" / name).string() + "/"; }
};

}  // namespace

TEST(RemovableMedium, ProbeAnswersFromTheMountTableAndTheRemovableFlag) {
    FakeMachine machine;
    CSystemMediumProbe probe(false, machine.sources);
    struct Case {
        const char* root;
        bool removable;
        MediumVolume volume;
    } cases[] = {
        {"usb", true, MediumVolume::Readable},          // FAT volume on a removable disk
        {"stick", true, MediumVolume::NotDosVolume},    // mounted, but not a DOS disk
        {"cardslot", true, MediumVolume::NoVolume},     // the drive's mount point, nothing in it
        {"floppy", false, MediumVolume::NoVolume},      // declared by label: the drive cannot be told
        {"fixed", false, MediumVolume::Readable},       // a fixed disk reads as it is
        {"missing", false, MediumVolume::ReadError},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.root);
        EXPECT_EQ(probe.IsRemovableDrive(machine.Root(c.root)), c.removable);
        EXPECT_EQ(probe.ReadVolume(machine.Root(c.root)), c.volume);
    }
}

TEST(RemovableMedium, APlainFolderCountsAsTheMediumWhenTheSettingAllowsIt) {
    TempDir dir;
    CSystemMediumProbe probe(true);
    EXPECT_TRUE(probe.IsRemovableDrive(dir.folder()));
    EXPECT_EQ(probe.ReadVolume(dir.folder()), MediumVolume::Readable);
    // A folder that is not there is a drive without a disk.
    EXPECT_TRUE(probe.IsRemovableDrive(dir.folder() + "media/"));
    EXPECT_EQ(probe.ReadVolume(dir.folder() + "media/"), MediumVolume::NoVolume);
    // Without the setting the same folder is no removable drive.
    EXPECT_FALSE(CSystemMediumProbe(false).IsRemovableDrive(dir.folder()));
}
