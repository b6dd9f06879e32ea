#include "platform/RemovableMedium.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// File-system types that hold a DOS disk.
bool IsDosFileSystem(const std::string& type) {
    return type == "vfat" || type == "msdos" || type == "fat" || type == "umsdos";
}

// The mount table escapes blanks, tabs, newlines and backslashes as \ooo.
std::string Unescape(const std::string& field) {
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string digits = field.substr(i + 1, 3);
            if (digits.size() == 3 && digits.find_first_not_of("01234567") == std::string::npos) {
                out += static_cast<char>(std::stoi(digits, nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

// The root without its trailing separators ("/" stays "/").
std::string Normalised(const std::string& root) {
    std::string path = root;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (char* real = realpath(path.c_str(), nullptr)) {
        path = real;
        std::free(real);
    }
    return path;
}

struct MountEntry {
    std::string device;  // major:minor
    std::string mountPoint;
    std::string type;
};

// The entry mounted last at exactly this point; false when none is.
bool FindMount(const std::string& mountInfo, const std::string& point, MountEntry& found) {
    std::ifstream in(mountInfo);
    std::string line;
    bool any = false;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::vector<std::string> parts;
        for (std::string part; fields >> part;)
            parts.push_back(part);
        std::size_t dash = 0;
        while (dash < parts.size() && parts[dash] != "-")
            ++dash;
        if (parts.size() < 5 || dash + 1 >= parts.size())
            continue;
        if (Unescape(parts[4]) != point)
            continue;
        found = {parts[2], point, parts[dash + 1]};
        any = true;
    }
    return any;
}

// The device that the static table names for this mount point, or "".
std::string FsTableDevice(const std::string& fsTable, const std::string& point) {
    std::ifstream in(fsTable);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string device, mountPoint;
        if (!(fields >> device >> mountPoint) || device.empty() || device[0] == '#')
            continue;
        if (Unescape(mountPoint) == point || Normalised(Unescape(mountPoint)) == point)
            return Unescape(device);
    }
    return {};
}

// The removable flag of a device folder in sysfs; a partition takes its disk's.
bool FolderIsRemovable(const std::string& deviceFolder) {
    for (const char* file : {"/removable", "/../removable"}) {
        std::ifstream flag(deviceFolder + file);
        int value = 0;
        if (flag >> value)
            return value == 1;
    }
    return false;
}

std::string BaseName(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A device named by a path such as /dev/sdb1 or /dev/disk/by-label/X. When the
// partition is not there (a card reader without a card) its disk is asked.
bool DeviceNameIsRemovable(const std::string& sysClassBlock, const std::string& device) {
    if (device.rfind("/dev/", 0) != 0)
        return false;  // UUID=, LABEL= and the like cannot be told without the volume
    std::string name = BaseName(Normalised(device));
    struct stat info;
    if (stat((sysClassBlock + "/" + name).c_str(), &info) == 0)
        return FolderIsRemovable(sysClassBlock + "/" + name);
    std::size_t end = name.find_last_not_of("0123456789");
    if (end == std::string::npos || end + 1 == name.size())
        return false;
    std::string disk = name.substr(0, end + 1);
    if (disk.size() > 1 && disk.back() == 'p' && std::isdigit(static_cast<unsigned char>(disk[disk.size() - 2])))
        disk.pop_back();  // mmcblk0p1 -> mmcblk0
    return FolderIsRemovable(sysClassBlock + "/" + disk);
}

}  // namespace

CSystemMediumProbe::CSystemMediumProbe(bool plainFolderIsMedium, CMediumSources sources)
    : m_plainFolderIsMedium(plainFolderIsMedium), m_sources(std::move(sources)) {}

bool CSystemMediumProbe::IsRemovableDrive(const std::string& root) {
    if (m_plainFolderIsMedium)
        return true;
    const std::string point = Normalised(root);
    MountEntry mount;
    if (FindMount(m_sources.mountInfo, point, mount))
        return FolderIsRemovable(m_sources.sysDevBlock + "/" + mount.device);
    // Nothing mounted there now: the drive the static table puts there.
    return DeviceNameIsRemovable(m_sources.sysClassBlock, FsTableDevice(m_sources.fsTable, point));
}

MediumVolume CSystemMediumProbe::ReadVolume(const std::string& root) {
    const std::string point = Normalised(root);
    if (!m_plainFolderIsMedium) {
        MountEntry mount;
        if (FindMount(m_sources.mountInfo, point, mount)) {
            if (FolderIsRemovable(m_sources.sysDevBlock + "/" + mount.device) && !IsDosFileSystem(mount.type))
                return MediumVolume::NotDosVolume;
        } else if (!FsTableDevice(m_sources.fsTable, point).empty()) {
            return MediumVolume::NoVolume;  // the drive's mount point, with nothing mounted
        }
    }
    struct stat info;
    if (stat(point.c_str(), &info) != 0)
        return m_plainFolderIsMedium && errno == ENOENT ? MediumVolume::NoVolume : MediumVolume::ReadError;
    if (!S_ISDIR(info.st_mode) || access(point.c_str(), R_OK | X_OK) != 0)
        return MediumVolume::ReadError;
    return MediumVolume::Readable;
}
