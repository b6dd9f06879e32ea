#pragma once
// Whether the terminal can store one more ballot. A ballot is appended to
// both copies of the results file, the main copy in the election folder on
// the internal disk and the secondary copy on the election medium, and a
// ballot that fails or is cancelled adds a line to both copies of the audit
// log. Before a voter's card is taken, and before the polls open, both places
// must accept changes and have kMarginBytes free.
//
// The margin is fixed. A ballot record holds eight numbers, one bit per
// choice, at most 40 characters per write-in line and, for a challenged
// voter, a registration text of under 200 characters: a ballot of a thousand
// choices and fifty write-in lines stores under 3 KiB. An audit line (the
// time and a text of at most a few hundred characters) stores under 1 KiB.
// Each of the two files may need a fresh allocation block of the file
// system. 64 KiB covers all of that with blocks of up to 16 KiB, and leaves
// room to spare.
//
// The election folder is examined where it stands or, before an election
// first made it, the nearest folder above it.
//
// Faults are found in this order: the medium first (the place a poll worker
// can see and change), then the internal disk; on each, a folder that
// cannot be examined (a medium taken out), then one that accepts no
// changes, then one with too little room.

#include <cstdint>
#include <string>

class CBallotStorageCheck {
public:
    static constexpr std::uint64_t kMarginBytes = 64 * 1024;

    enum class Place { medium, internalDisk };
    enum class Fault { none, notExamined, writeProtected, full };

    struct Finding {
        Fault fault = Fault::none;
        Place place = Place::medium;
        std::string folder;           // the folder examined
        std::uint64_t freeBytes = 0;  // full: what it still takes
        std::uint64_t neededBytes = 0;
        int error = 0;                // notExamined: the system's error code

        bool Ok() const { return fault == Fault::none; }
        // Which place and what stands in the way, in a few words:
        // "the election medium is full".
        std::string Reason() const;
        // The reason followed by the folder and the numbers: "the election
        // medium is full (/media/disk/: 12288 bytes free, 65536 needed)".
        std::string Details() const;
    };

    // Folders as the settings give them (mediaRoot: the medium's root;
    // electionFolder: the main copies' folder on the internal disk).
    CBallotStorageCheck(std::string mediaRoot, std::string electionFolder, std::uint64_t margin = kMarginBytes);

    // The first fault found, or a finding that is Ok().
    Finding Check() const;

private:
    Finding CheckFolder(Place place, const std::string& folder) const;

    std::string m_mediaRoot;
    std::string m_electionFolder;
    std::uint64_t m_margin;
};
