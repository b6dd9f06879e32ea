#pragma once
// A results file read through from end to end before anything is taken from
// it. Opening a results file reads its header and its last counted ballot
// only, so a ballot damaged in the middle would go unseen until a report or
// an upload met it; a file that is copied or listed as holding n ballots must
// hold them all.
//
// Whole means: record 0 reads back and decodes as an election header, and
// each of the ballots the header counts is there, reads back whole (its frame
// and its checksum) and decodes as a ballot. Bytes behind the last counted
// ballot are not looked at: they are what an append cut off by a crash
// leaves, never acknowledged, and the record files write over them and never
// read them.

#include <string>

class CResultsFileCheck {
public:
    // Throws CAPPException when the file at path is not whole, with the record
    // file's error for the step that failed and the file's name, then the
    // path and its first bad record:
    //   "Error reading record from the main file - election.brs\n
    //    /media/election.brs: record 2 (ballot 2 of 4) fails its checksum."
    static void ReadThrough(const std::string& path);
};
