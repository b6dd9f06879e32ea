#pragma once
// Copying a whole file for the election's own files (the medium's files into
// the election folder, the template database into a new election database).

#include <string>

// Copies source over target and brings the copy and its folder entry to
// stable storage before returning true. The copy is made in a temporary file
// ("<target>.copying") renamed over target when whole; false when the source
// cannot be read or the copy cannot be written whole, and target is then as
// it was.
bool CopyFileReplacing(const std::string& source, const std::string& target);
