/*
 * Starts a program with chosen input, output, folder and environment, then watches and ends it.
 * The constructor prepares the child's descriptors and spawns it, and Running and Stop collect its
 * exit status. A process id of -1 means there is nothing left to wait for, and the stored status
 * then stands.
 */
#include "ChildProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace xvfbtest {
namespace {

// An inherited variable is dropped when an addition has the same name, so no name from the
// additions appears twice.
std::vector<std::string> MergedEnvironment(const std::map<std::string, std::string>& additions) {
    std::vector<std::string> merged;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        if (!additions.count(name))
            merged.push_back(text);
    }
    for (const auto& [name, value] : additions)
        merged.push_back(name + "=" + value);
    return merged;
}

// The pointers lead into the given strings, which must outlive the call and stay unchanged. The
// closing null marks the end of the list for the spawn call.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Follows the shell's convention for signals: an end by SIGTERM, number 15, gives 143.
int DecodeStatus(int status) {
    if (WIFEXITED(status))
        return WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return -1;
}

}  // namespace

ChildProcess::ChildProcess(const Options& options) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int pipeFds[2] = {-1, -1};
    if (options.input) {
        // Close-on-exec keeps the pipe's own descriptors out of the program; the copy made on
        // standard input stays open. Without it the program would hold the writing end itself and
        // never see its input end.
        if (pipe2(pipeFds, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe: " + std::string(std::strerror(errno)));
        posix_spawn_file_actions_adddup2(&actions, pipeFds[0], STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    if (!options.output.empty()) {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, options.output.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    // The descriptors the program keeps lose their close-on-exec flag (the
    // test starts no other program meanwhile).
    for (int fd : options.inheritedFds)
        fcntl(fd, F_SETFD, 0);
    // The actions run in the order they were added, so a relative output path is opened before the
    // folder changes.
    if (!options.folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.folder.c_str());

    std::vector<std::string> arguments = options.arguments;
    std::vector<std::string> environment = MergedEnvironment(options.environment);
    const int failed = posix_spawn(&m_pid, arguments.front().c_str(), &actions, nullptr, Pointers(arguments).data(),
                                   Pointers(environment).data());
    posix_spawn_file_actions_destroy(&actions);
    if (options.input) {
        close(pipeFds[0]);
        m_input = pipeFds[1];
    }
    // posix_spawn returns its error number instead of setting errno.
    if (failed != 0) {
        m_pid = -1;
        throw std::runtime_error("cannot start " + arguments.front() + ": " + std::strerror(failed));
    }
}

ChildProcess::~ChildProcess() {
    Stop();
}

void ChildProcess::WriteLine(const std::string& line) {
    const std::string text = line + "\n";
    if (m_input < 0 || write(m_input, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        throw std::runtime_error("cannot write to the program's input");
}

// A finished child is collected here, once: its status is stored and the id cleared, so no later
// call waits for or signals an id the system may have reused.
bool ChildProcess::Running() {
    if (m_pid < 0)
        return false;
    int status = 0;
    if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
        m_status = DecodeStatus(status);
        m_pid = -1;
        return false;
    }
    return true;
}

// Closes the input, then sends SIGTERM if the program is still running and checks every 10
// milliseconds. Calling it again is harmless and returns the stored status.
int ChildProcess::Stop() {
    if (m_input >= 0) {
        close(m_input);
        m_input = -1;
    }
    if (!Running())
        return m_status;
    kill(m_pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Running()) {
        if (std::chrono::steady_clock::now() > deadline) {
            // SIGKILL cannot be caught or ignored, so a blocking wait is acceptable here.
            kill(m_pid, SIGKILL);
            int status = 0;
            waitpid(m_pid, &status, 0);
            m_status = DecodeStatus(status);
            m_pid = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return m_status;
}

}  // namespace xvfbtest
