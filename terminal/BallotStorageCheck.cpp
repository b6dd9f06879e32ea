/*
 * Judges whether the election medium and the internal disk can take one more ballot, and puts the
 * answer into words. Check() looks at the medium first and goes on to the internal disk when the
 * medium passed, so a finding carries one fault at most. CheckFolder() fills the finding from what
 * the platform reports; Reason() and Details() later build their texts from the finding alone,
 * without another look at the disk.
 */
#include "terminal/BallotStorageCheck.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

#include "platform/FileCalls.h"

namespace {

const char* PlaceName(CBallotStorageCheck::Place place) {
    return place == CBallotStorageCheck::Place::medium ? "the election medium" : "the internal disk";
}

// The folder or, while it is not made yet, the nearest folder above it: the
// file system it will be made on.
std::string MadeOrToBeMadeIn(const std::string& folder) {
    // With "/a" as the one folder present, "/a/b/c" is tried as /a/b/c, then /a/b, then /a, where
    // the walk stops.
    std::filesystem::path path(folder);
    std::error_code error;
    while (!path.empty() && !std::filesystem::is_directory(path, error)) {
        std::filesystem::path parent = path.parent_path();
        // The root is its own parent, so the walk would not end there without this test.
        if (parent == path)
            break;
        path = std::move(parent);
    }
    // A relative name with no existing folder in it shrinks to an empty path; the name as given is
    // then examined.
    return path.empty() ? folder : path.string();
}

}  // namespace

std::string CBallotStorageCheck::Finding::Reason() const {
    const std::string where = PlaceName(place);
    switch (fault) {
    case Fault::none: return {};
    case Fault::notExamined: return where + " cannot be examined";
    case Fault::writeProtected: return where + " is write-protected";
    case Fault::full: return where + " is full";
    }
    return {};
}

std::string CBallotStorageCheck::Finding::Details() const {
    switch (fault) {
    case Fault::none: return {};
    case Fault::notExamined: return Reason() + " (" + folder + ": " + std::strerror(error) + ")";
    case Fault::writeProtected: return Reason() + " (" + folder + ")";
    case Fault::full:
        return Reason() + " (" + folder + ": " + std::to_string(freeBytes) + " bytes free, " +
               std::to_string(neededBytes) + " needed)";
    }
    return {};
}

CBallotStorageCheck::CBallotStorageCheck(std::string mediaRoot, std::string electionFolder, std::uint64_t margin)
    : m_mediaRoot(std::move(mediaRoot)), m_electionFolder(std::move(electionFolder)), m_margin(margin) {}

CBallotStorageCheck::Finding CBallotStorageCheck::Check() const {
    Finding finding = CheckFolder(Place::medium, m_mediaRoot);
    if (finding.Ok())
        finding = CheckFolder(Place::internalDisk, m_electionFolder);
    return finding;
}

CBallotStorageCheck::Finding CBallotStorageCheck::CheckFolder(Place place, const std::string& folder) const {
    Finding finding;
    finding.place = place;
    // The finding names the configured folder, even when a folder above it is the one examined.
    finding.folder = folder;
    finding.neededBytes = m_margin;
    // The medium's root is there or the medium is not; the election folder
    // is made when an election is first opened.
    const std::string examined = place == Place::medium ? folder : MadeOrToBeMadeIn(folder);
    FileCalls::Space space;
    if (!FileCalls::FolderSpace(examined, space)) {
        finding.fault = Fault::notExamined;
        // Read straight after the failing call, before another call can overwrite errno.
        finding.error = errno;
    } else if (!space.writable) {
        finding.fault = Fault::writeProtected;
    } else if (space.freeBytes < m_margin) {
        // The margin itself is enough: with 65536 bytes needed, 65536 free passes and 65535 is
        // full.
        finding.fault = Fault::full;
        finding.freeBytes = space.freeBytes;
    }
    return finding;
}
