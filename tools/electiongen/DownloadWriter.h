#pragma once
// Writes an election as the download file: magic, version word, header and
// tables as little-endian primitives, the whole gzip-compressed.

#include <string>

#include "Election.h"

namespace electiongen {

constexpr std::uint32_t kDownloadMagic = 0x012CC098;

// The uncompressed bytes of the download in version 3 (the voting terminal's:
// 16-bit counts) or version 5 (the check-in station's: 32-bit counts and the
// further fields). Any other version, or a value that the format cannot
// carry, throws std::invalid_argument.
std::string EncodeDownload(const Election& election, int version);

// The gzip file format of data, as `gzip` writes it.
std::string GzipCompress(const std::string& data, int level = 6);

// EncodeDownload, compressed, to path. Throws std::runtime_error on failure.
void WriteDownloadFile(const std::string& path, const Election& election, int version);

}  // namespace electiongen
