#pragma once
// A program the test runs beside itself: started with its own environment
// additions and working folder, its standard output and error going to a
// file, its standard input a pipe the test writes lines into. Ended (SIGTERM,
// then SIGKILL) when the object goes.

#include <filesystem>
#include <map>
#include <string>
#include <sys/types.h>
#include <vector>

namespace xvfbtest {

class ChildProcess {
public:
    struct Options {
        std::vector<std::string> arguments;            // the program first
        std::map<std::string, std::string> environment;  // added to, or replacing, the test's own
        std::filesystem::path folder;                  // the working folder; empty: the test's
        std::filesystem::path output;                  // standard output and error
        bool input = false;                            // a pipe on standard input
        std::vector<int> inheritedFds;                 // further descriptors the program keeps
    };

    explicit ChildProcess(const Options& options);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t Pid() const { return m_pid; }
    // Writes one line to the program's standard input.
    void WriteLine(const std::string& line);
    bool Running();
    // Ends the program and waits for it; its exit status, or 128 + signal.
    int Stop();

private:
    pid_t m_pid = -1;
    int m_input = -1;
    int m_status = -1;
};

}  // namespace xvfbtest
