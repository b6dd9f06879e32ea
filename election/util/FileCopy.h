#pragma once
// Copying a whole file for the election's own files (the medium's files into
// the election folder, the template database into a new election database).

#include <string>

// Copies source over target (created, or emptied when it exists) and brings
// the copy and its folder entry to stable storage before returning true.
// False when the source cannot be read or the copy cannot be written whole.
bool CopyFileReplacing(const std::string& source, const std::string& target);
