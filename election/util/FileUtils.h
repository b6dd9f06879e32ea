#pragma once
// Folder and file helpers shared by the programs. Paths are POSIX paths; a
// folder string ends with '/'.

#include <string>
#include <vector>

// Creates every missing folder on the way to the last '/' of path; the last
// component is never created. Returns false when a folder cannot be created,
// or when the path has no separator after its root. Empty path: internal error.
bool MakeDirectoryPath(const std::string& path);

// True when the folder does not exist or holds no entry.
bool IsPathEmpty(const std::string& folder);

// Removes every file and folder below folder; the folder itself stays. A
// symbolic link is removed, never followed. Refuses (internal error) an empty
// path, the file-system root and the user's home folder; the first entry that
// cannot be removed raises the internal error, and what was removed stays removed.
void DeleteDirectoryTree(const std::string& folder);

// A free name beside path for something kept aside instead of deleted:
// path (without a trailing '/') + "." + tag + "-" + the local date and time
// as yyyymmdd-hhmmss, with "-2", "-3", ... added while that name is taken.
// Such a name ends in none of the election files' extensions, so nothing
// takes the kept file for a live one.
std::string AsideName(const std::string& path, const std::string& tag);

// Keeps the file or folder at path aside instead of deleting it: renames it to
// AsideName(path, tag) and brings the rename to stable storage. The name it
// was given (without its folder), or "" when it could not be renamed or the
// rename not synced.
std::string MoveAside(const std::string& path, const std::string& tag);

// True when both files exist and the low 32 bits of their sizes are equal.
bool FilesHaveSameSize(const std::string& first, const std::string& second);

// The names (not paths) of the regular files in folder whose name ends with
// extension (".brs", ".adt", ".vhs"; compared without regard to case, as the
// medium's file system does), in byte order of their names. A folder that
// cannot be read gives an empty list.
std::vector<std::string> ListFilesWithExtension(const std::string& folder,
                                                const std::string& extension);
