/*
 * Runs a piece of test code in a forked child and gathers what it said and how it ended.
 * RunInChild joins the two processes by a pipe: the child's Reporter writes lines into it, the
 * parent reads to the end and then collects the exit status. An exception travels as one more
 * line, marked by a prefix. OperationsOf takes the same path for a counting run whose trace
 * becomes the reports, and Snapshot copies folders aside and puts them back.
 */
#include "CrashHarness.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QThreadPool>
#include <cerrno>
#include <sstream>

#include "platform/Exception.h"

namespace crash {

namespace fs = std::filesystem;

namespace {

// Lines as the child wrote them: each ends with '\n', the body's own text has
// its line breaks escaped.
std::string Escaped(const std::string& line) {
    std::string out;
    // Text "a", line break, "b" goes out as one line with a backslash and an n between, so it
    // stays one report; ReadLines does not turn the escape back.
    for (char c : line)
        out += c == '\n' ? std::string("\\n") : std::string(1, c);
    return out + "\n";
}

// A write may take only part of the bytes, so the loop goes on from what is done. A failure ends
// the process with 4, apart from the 0 and 3 that RunInChild uses.
void WriteAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            ::_exit(4);
        done += static_cast<std::size_t>(put);
    }
}

// Reads until no write end is open. A killed child's end closes with it, so the lines it wrote
// before dying still arrive.
std::vector<std::string> ReadLines(int fd) {
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        text.append(buffer, static_cast<std::size_t>(got));
    }
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

constexpr const char* kThrown = "\x01thrown ";

// Each thread has an entry here; the dot test skips "." and "..". An unreadable folder gives 0,
// which ends the wait in ForkableProcess.
std::size_t ThreadCount() {
    std::size_t count = 0;
    if (DIR* tasks = ::opendir("/proc/self/task")) {
        while (const dirent* entry = ::readdir(tasks))
            count += entry->d_name[0] != '.';
        ::closedir(tasks);
    }
    return count;
}

// A child has only the thread that forks. Another thread's work handed over
// would wait in it for ever (Qt's painting hands work to its pool's idle
// threads), and a lock another thread held while ending (the C library's, or
// glib's) would stay taken: the pool's threads are ended and the fork waits,
// a bounded time, until they are gone.
void ForkableProcess() {
    if (QCoreApplication::instance())
        QThreadPool::globalInstance()->waitForDone();
    // 2000 waits of 500 microseconds make about a second, after which the fork goes ahead
    // regardless.
    for (int wait = 0; wait < 2000 && ThreadCount() > 1; ++wait)
        ::usleep(500);
}

}  // namespace

void Reporter::Report(const std::string& line) const {
    if (m_fd >= 0)
        WriteAll(m_fd, Escaped(line));
}

ChildRun RunInChild(const Body& body, CFileFaultPlan::Action action, std::uint64_t n, int error) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        throw std::runtime_error("no pipe for the child");
    ForkableProcess();
    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error("no child process");
    if (child == 0) {
        ::close(pipeFds[0]);
        const Reporter reporter(pipeFds[1]);
        int code = 0;
        try {
            // Armed after the fork, so the plan changes in the child's memory and the parent's
            // stays as it was.
            if (action != CFileFaultPlan::Action::none)
                CFileFaultPlan::Arm(action, n, error);
            body(reporter);
        } catch (const CException& e) {
            reporter.Report(kThrown + e.GetMessage());
            code = 3;
        } catch (const std::exception& e) {
            reporter.Report(kThrown + std::string(e.what()));
            code = 3;
        } catch (...) {
            reporter.Report(std::string(kThrown) + "(not an exception of ours)");
            code = 3;
        }
        ::_exit(code);  // no destructor, no test framework: the parent judges
    }
    ::close(pipeFds[1]);
    ChildRun run;
    // Reading comes before waiting: a child blocked on a full pipe could not end, and waitpid
    // would not return.
    for (std::string& line : ReadLines(pipeFds[0])) {
        if (line.rfind(kThrown, 0) == 0)
            run.thrown = line.substr(std::string(kThrown).size());
        else
            run.reports.push_back(std::move(line));
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    run.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    // Death by any signal leaves -1 here; killed tells SIGKILL from the others.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::vector<std::string> OperationsOf(const std::function<void()>& prepare, const Body& body) {
    prepare();
    const ChildRun run = RunInChild(
        [&body](const Reporter& reporter) {
            // The body's own reports are silenced so that the result holds trace lines alone,
            // entry n - 1 being operation n.
            body(Reporter(-1));
            for (const std::string& line : CFileFaultPlan::Trace())
                reporter.Report(line);
        },
        CFileFaultPlan::Action::count);
    EXPECT_EQ(run.exitCode, 0) << "the action failed before any fault: " << run.thrown;
    return run.reports;
}

Snapshot::Snapshot(std::vector<fs::path> folders) {
    int index = 0;
    for (fs::path& folder : folders) {
        // Copies are named 0, 1, 2 and so on, so folders with the same name do not collide.
        Folder saved{folder, fs::exists(folder), m_store.path() / std::to_string(index++)};
        if (saved.existed)
            fs::copy(folder, saved.copy, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
        m_folders.push_back(std::move(saved));
    }
}

void Snapshot::Restore() const {
    for (const Folder& folder : m_folders) {
        // Removing first also drops files made since the snapshot, which copying over would leave.
        fs::remove_all(folder.path);
        if (folder.existed)
            fs::copy(folder.copy, folder.path, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    }
}

}  // namespace crash
