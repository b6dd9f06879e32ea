/*
 * Decides whether a file operation runs, fails, is cut short or ends the process, from one state
 * shared by the whole process under a mutex. Arming and limiting change that state and refresh an
 * atomic flag, which Active reads without the lock. Before applies space limits first, then
 * numbers and traces the operation and compares its number with the armed one. Wrote has to follow
 * a successful write, because Before only reads a budget and does not reduce it.
 */
#include "platform/FileFaultPlan.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <mutex>
#include <unistd.h>

#include "platform/FileCalls.h"
#include "platform/SqliteFileCalls.h"

namespace {

// For a protected folder the byte budget has no meaning. The closing slash keeps a limit on
// "/tmp/a" from matching "/tmp/ab".
struct Limit {
    std::string folder;  // canonical, ending with '/'
    std::uint64_t bytes;
    bool isProtected;
};

struct PlanState {
    std::mutex lock;
    CFileFaultPlan::Action action = CFileFaultPlan::Action::none;
    // Numbering starts at 1, so 0 matches no operation.
    std::uint64_t at = 0;
    int error = EIO;
    std::uint64_t counted = 0;
    std::vector<std::string> trace;
    std::vector<Limit> limits;
};

PlanState& State() {
    static PlanState* state = new PlanState;  // never destroyed: a dying process may still ask
    return *state;
}

std::atomic<bool> g_active{false};

// Called with the lock held, so that the flag agrees with the state. Limits alone are enough to
// make the plan active.
void UpdateActive(const PlanState& state) {
    g_active.store(state.action != CFileFaultPlan::Action::none || !state.limits.empty());
}

const char* NameOf(CFileFaultPlan::Operation operation) {
    switch (operation) {
    case CFileFaultPlan::Operation::create: return "create";
    case CFileFaultPlan::Operation::write: return "write";
    case CFileFaultPlan::Operation::sync: return "sync";
    case CFileFaultPlan::Operation::rename: return "rename";
    case CFileFaultPlan::Operation::remove: return "remove";
    case CFileFaultPlan::Operation::truncate: return "truncate";
    case CFileFaultPlan::Operation::makeFolder: return "make-folder";
    case CFileFaultPlan::Operation::removeFolder: return "remove-folder";
    }
    return "?";
}

std::string WithSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/')
        folder += '/';
    return folder;
}

// The path with its folder's links resolved, as /proc reports an open file's.
std::string Canonical(const std::string& path) {
    char resolved[PATH_MAX];
    if (::realpath(path.c_str(), resolved))
        return resolved;
    // realpath fails for a file that does not exist yet, so its folder is resolved and the name
    // put back. For a bare name find_last_of gives npos, and npos + 1 wraps to 0, which keeps the
    // whole name.
    const std::string folder = FileCalls::ParentFolder(path);
    if (folder != path && ::realpath(folder.c_str(), resolved))
        return WithSlash(resolved) + path.substr(path.find_last_of('/') + 1);
    return path;
}

// The caller must hold the lock for as long as it uses the result, which points into the limits
// vector.
Limit* LimitFor(PlanState& state, const std::string& path) {
    if (state.limits.empty())
        return nullptr;
    // The slash added here lets a limited folder match its own limit. Where limits nest, the one
    // added first wins.
    const std::string canonical = WithSlash(Canonical(path));
    for (Limit& limit : state.limits)
        if (canonical.compare(0, limit.folder.size(), limit.folder) == 0)
            return &limit;
    return nullptr;
}

}  // namespace

void CFileFaultPlan::Arm(Action action, std::uint64_t n, int error) {
    PlanState& state = State();
    {
        // Count and trace start afresh, but space limits stay in force.
        std::lock_guard<std::mutex> guard(state.lock);
        state.action = action;
        state.at = n;
        state.error = error;
        state.counted = 0;
        state.trace.clear();
        UpdateActive(state);
    }
    // The database engine's writes are counted with the rest.
    RegisterSqliteFileCalls();
}

void CFileFaultPlan::Disarm() {
    PlanState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.action = Action::none;
    // The plan stays active after this if any limit remains.
    UpdateActive(state);
}

std::uint64_t CFileFaultPlan::Operations() {
    PlanState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.counted;
}

std::vector<std::string> CFileFaultPlan::Trace() {
    PlanState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.trace;
}

void CFileFaultPlan::LimitSpace(const std::string& folder, std::uint64_t bytes) {
    PlanState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    // Stored in resolved form because matching is a plain prefix comparison with resolved paths.
    state.limits.push_back({WithSlash(Canonical(folder)), bytes, false});
    UpdateActive(state);
}

void CFileFaultPlan::ProtectFolder(const std::string& folder) {
    PlanState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.limits.push_back({WithSlash(Canonical(folder)), 0, true});
    UpdateActive(state);
}

void CFileFaultPlan::ClearLimits() {
    PlanState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.limits.clear();
    UpdateActive(state);
}

bool CFileFaultPlan::Active() {
    // Relaxed order is enough for this quick check, as Before reads the real state under the lock.
    return g_active.load(std::memory_order_relaxed);
}

CFileFaultPlan::Verdict CFileFaultPlan::Before(Operation operation, const std::string& path, std::uint64_t bytes) {
    PlanState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    Verdict verdict;
    verdict.allowed = bytes;
    if (Limit* limit = LimitFor(state, path)) {
        const bool changesContent = operation == Operation::create || operation == Operation::write ||
                                    operation == Operation::truncate || operation == Operation::rename ||
                                    operation == Operation::makeFolder;
        // Refused before the count, so such an operation gets no number and no trace line. Syncing
        // is allowed because it changes no content.
        if (limit->isProtected && operation != Operation::sync) {
            verdict.kind = Verdict::refuse;
            verdict.error = EROFS;
            return verdict;
        }
        if (operation == Operation::write && changesContent)
            verdict.allowed = bytes < limit->bytes ? bytes : limit->bytes;
    }
    // With limits but no armed action, nothing is counted or traced.
    if (state.action == Action::none)
        return verdict;
    // The number is taken before the verdict, so an operation that the action refuses appears in
    // the trace too.
    const std::uint64_t number = ++state.counted;
    std::string line = std::to_string(number) + " " + NameOf(operation) + " " + path;
    if (operation == Operation::write)
        line += " (" + std::to_string(bytes) + " bytes)";
    state.trace.push_back(std::move(line));
    const bool here = number == state.at;
    switch (state.action) {
    case Action::killAfter:
        verdict.killAfterwards = here;
        break;
    case Action::killTorn:
        if (here)
            verdict.kind = Verdict::tear;
        break;
    case Action::fail:
    case Action::failFrom:
        // With n = 3, fail refuses operation 3 alone, while failFrom refuses 3, 4, 5 and onwards.
        if (here || (state.action == Action::failFrom && number > state.at)) {
            verdict.kind = Verdict::refuse;
            verdict.error = state.error;
        }
        break;
    default:
        break;
    }
    return verdict;
}

void CFileFaultPlan::Wrote(const std::string& path, std::uint64_t bytes) {
    PlanState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    // Stops at 0 instead of wrapping round: two threads may both be granted the same remaining
    // bytes before either is charged.
    if (Limit* limit = LimitFor(state, path))
        limit->bytes -= bytes < limit->bytes ? bytes : limit->bytes;
}

void CFileFaultPlan::AdjustSpace(const std::string& folder, std::uint64_t& freeBytes, bool& writable) {
    PlanState& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    // The added "." resolves to the folder itself, so a limit on it or on a folder above it is
    // found.
    if (Limit* limit = LimitFor(state, WithSlash(folder) + ".")) {
        if (limit->isProtected)
            writable = false;
        else if (limit->bytes < freeBytes)
            freeBytes = limit->bytes;
    }
}

// Callers rely on this not returning: after a tear verdict, Gated would otherwise go on to make
// the call.
void CFileFaultPlan::Die() {
    ::kill(::getpid(), SIGKILL);
    ::_exit(137);  // not reached: SIGKILL cannot be caught
}
