#pragma once
// The forced system shutdown: the command fixed when the program is built
// (MARVESSA_SHUTDOWN_COMMAND, by default "systemctl poweroff"), split at
// blanks and spawned without a shell.

#include <string>
#include <vector>

// The build's shutdown command as program and arguments.
std::vector<std::string> SystemShutdownCommand();

// Runs the command and waits for it. 0 when it ran and exited with 0; the
// system error code when it could not be spawned or waited for; otherwise its
// exit status (or 128 plus the signal that ended it).
int RunSystemShutdown(const std::vector<std::string>& command = SystemShutdownCommand());
