#pragma once
// The check-in station's voter history set aside beside its election folder
// while the election database is replaced or rebuilt. The folder is emptied,
// or the database removed, before the new one is built; a build that fails or
// is cut short (a damaged download, a full disk, a pulled plug) must not take
// the record of the cards already made with it, or a voter who holds a card
// could get a second one unasked.
//
// One copy per election, a copy of the database whose history it keeps:
// "<election folder> voter history <ElectionID>.mdb" beside the folder. The
// next opening of that election carries the copy's history into the database
// it opens or builds, then removes the copy. Another election never reads it:
// its copy stays where it is until its own election is opened again.

#include <cstdint>
#include <string>

class CDaoDatabase;

class CSetAsideVoterHistory {
public:
    // The election folder, ending with '/'.
    explicit CSetAsideVoterHistory(std::string electionFolder);

    // Before the open database is emptied away or rebuilt: brings a copy of it
    // to stable storage as its election's copy, after carrying an earlier copy
    // of that election into it. A database whose history cannot be read has
    // none to keep. "Copy Backup Files Failed" when the copy cannot be written;
    // whatever copy there was then stays.
    void Keep(CDaoDatabase& database);

    // Once the database is open: the copy of its election, when there is one,
    // adds the history rows the database does not hold yet (in one
    // transaction), then is removed. Carrying the same copy twice adds nothing
    // the second time, so a copy left by a crash after the carry is harmless.
    void CarryInto(CDaoDatabase& database);

    // Where the history of an election is set aside.
    std::string PathFor(std::int32_t electionId) const;

private:
    std::string m_electionFolder;
};
