#pragma once
// Which program runs this process. Code shared by the voting terminal and the
// check-in station behaves differently in a few places (the download file's
// version and counts, limits, further fields); the program sets its variant
// once at start-up, before it reads any file, and the shared code asks here.

enum class ProgramVariant { Terminal, CheckIn };

// Terminal until the program says otherwise.
ProgramVariant GetProgramVariant();
void SetProgramVariant(ProgramVariant variant);

inline bool IsCheckInStation() { return GetProgramVariant() == ProgramVariant::CheckIn; }
