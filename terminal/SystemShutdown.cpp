/*
 * Splits the built-in command into words, starts it and turns the way it ended into one number.
 */
#include "terminal/SystemShutdown.h"

#include <cerrno>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>

#include "TerminalBuildConfig.h"

extern char** environ;

std::vector<std::string> SystemShutdownCommand() {
    std::vector<std::string> words;
    std::istringstream command(MARVESSA_SHUTDOWN_COMMAND);
    for (std::string word; command >> word;)
        words.push_back(word);
    return words;
}

int RunSystemShutdown(const std::vector<std::string>& command) {
    if (command.empty())
        return EINVAL;
    std::vector<char*> argv;
    // The pointers refer to the strings in command, which outlives the spawn call; the null added
    // after them marks the end of the list.
    for (const std::string& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ);
    if (spawned != 0)
        return spawned;
    int status = 0;
    // A signal can interrupt the wait, which is then repeated.
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return errno;
    }
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    // Example: ended by signal 9 gives 137.
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return EINVAL;
}
