#pragma once
// The removable election medium: is the media root the root of a removable
// drive, and is a readable volume in it. The answers come from the mount
// table, the static file-system table and the block device's removable flag.
// A setting can let a plain folder count as the medium (tests, the demo).

#include <string>

// What reading the media root found.
enum class MediumVolume {
    Readable,      // a volume is there and its root can be read
    NoVolume,      // nothing mounted at the root: no disk in the drive
    NotDosVolume,  // a volume is mounted, but not a DOS (FAT) file system
    ReadError,     // any other failure to read the root
};

// The questions the election document asks about its medium. Tests feed a
// stand-in that answers from a list.
class CMediumProbe {
public:
    virtual ~CMediumProbe() = default;
    // True when root is the root of a removable drive; false for any other
    // drive, and when that cannot be told or the root does not exist.
    virtual bool IsRemovableDrive(const std::string& root) = 0;
    // Reads the root as the medium's volume.
    virtual MediumVolume ReadVolume(const std::string& root) = 0;
};

// Where the system's tables are read from; tests point them at files of
// their own.
struct CMediumSources {
    std::string mountInfo = "/proc/self/mountinfo";
    std::string fsTable = "/etc/fstab";
    std::string sysDevBlock = "/sys/dev/block";      // <major>:<minor> -> device folder
    std::string sysClassBlock = "/sys/class/block";  // <name> -> device folder
};

// The probe of this machine.
class CSystemMediumProbe : public CMediumProbe {
public:
    // With plainFolderIsMedium any folder is taken for a removable drive: a
    // folder that can be read is a readable volume, a missing one an empty
    // drive.
    explicit CSystemMediumProbe(bool plainFolderIsMedium, CMediumSources sources = CMediumSources());

    bool IsRemovableDrive(const std::string& root) override;
    MediumVolume ReadVolume(const std::string& root) override;

private:
    bool m_plainFolderIsMedium;
    CMediumSources m_sources;
};

// The settings value (DWORD, under the system's key) that lets a plain folder
// count as the medium: nonzero to allow it.
inline constexpr const char* kMediaIsPlainFolderValue = "MediaIsPlainFolder";
