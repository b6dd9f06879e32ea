/*
 * Wraps the engine's default VFS so that file changes consult the fault plan before they reach the
 * disk. RegisterSqliteFileCalls saves the existing default in g_real and installs g_counted over
 * it; Open then gives each file a CountedFile whose method table leads back here. Write asks the
 * plan itself because a write can be torn halfway, while truncate, sync, create and remove share
 * Gated. The remaining calls are handed straight to the engine's own file or VFS.
 */
#include "platform/SqliteFileCalls.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <mutex>
#include <string>

#include "platform/FileFaultPlan.h"

namespace {

using Plan = CFileFaultPlan;

sqlite3_vfs* g_real = nullptr;
sqlite3_vfs g_counted;

// One open file: ours in front, the engine's own file behind it.
struct CountedFile {
    // Must stay the first member: the engine holds a sqlite3_file pointer, and the functions here
    // cast it back to CountedFile.
    sqlite3_file base;
    sqlite3_file* real;
    // Owned, and a pointer because the engine supplies raw memory and runs no constructors or
    // destructors on it.
    std::string* path;
};

sqlite3_file* Real(sqlite3_file* file) {
    return reinterpret_cast<CountedFile*>(file)->real;
}
const std::string& PathOf(sqlite3_file* file) {
    return *reinterpret_cast<CountedFile*>(file)->path;
}

// A full disk gets the engine's own code whatever the operation: ENOSPC gives SQLITE_FULL, while
// EIO on a write gives SQLITE_IOERR_WRITE.
int IoErrorFor(int error, int ioError) {
    return error == ENOSPC ? SQLITE_FULL : ioError;
}

int Close(sqlite3_file* file) {
    auto* counted = reinterpret_cast<CountedFile*>(file);
    const int rc = counted->real->pMethods ? counted->real->pMethods->xClose(counted->real) : SQLITE_OK;
    delete counted->path;
    counted->path = nullptr;
    return rc;
}

int Read(sqlite3_file* file, void* data, int amount, sqlite3_int64 offset) {
    return Real(file)->pMethods->xRead(Real(file), data, amount, offset);
}

int Write(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    const Plan::Verdict verdict = Plan::Before(Plan::Operation::write, PathOf(file), static_cast<std::uint64_t>(amount));
    if (verdict.kind == Plan::Verdict::refuse)
        return IoErrorFor(verdict.error, SQLITE_IOERR_WRITE);
    // A torn write leaves the first half in the file, synced so that it lasts: of 4096 bytes, 2048
    // are written at offset. A single byte cannot be split, so nothing is written.
    if (verdict.kind == Plan::Verdict::tear) {
        if (amount > 1) {
            Real(file)->pMethods->xWrite(Real(file), data, amount / 2, offset);
            Real(file)->pMethods->xSync(Real(file), SQLITE_SYNC_NORMAL);
        }
        Plan::Die();
    }
    // An allowance smaller than the whole amount writes nothing, not a part: 4096 bytes with 1000
    // allowed gives SQLITE_FULL.
    if (verdict.allowed < static_cast<std::uint64_t>(amount))
        return SQLITE_FULL;
    const int rc = Real(file)->pMethods->xWrite(Real(file), data, amount, offset);
    if (rc == SQLITE_OK)
        Plan::Wrote(PathOf(file), static_cast<std::uint64_t>(amount));
    if (verdict.killAfterwards)
        Plan::Die();
    return rc;
}

// A change that is either made whole or not at all.
template <class Call>
int Gated(Plan::Operation operation, const std::string& path, int ioError, Call call) {
    // Refuse and tear both leave the file untouched, since call has not run yet; killAfterwards
    // takes effect once the change has been tried.
    const Plan::Verdict verdict = Plan::Before(operation, path);
    if (verdict.kind == Plan::Verdict::refuse)
        return IoErrorFor(verdict.error, ioError);
    if (verdict.kind == Plan::Verdict::tear)
        Plan::Die();
    const int rc = call();
    if (verdict.killAfterwards)
        Plan::Die();
    return rc;
}

int Truncate(sqlite3_file* file, sqlite3_int64 size) {
    return Gated(Plan::Operation::truncate, PathOf(file), SQLITE_IOERR_TRUNCATE,
                 [&] { return Real(file)->pMethods->xTruncate(Real(file), size); });
}

int Sync(sqlite3_file* file, int flags) {
    return Gated(Plan::Operation::sync, PathOf(file), SQLITE_IOERR_FSYNC,
                 [&] { return Real(file)->pMethods->xSync(Real(file), flags); });
}

int FileSize(sqlite3_file* file, sqlite3_int64* size) {
    return Real(file)->pMethods->xFileSize(Real(file), size);
}
int Lock(sqlite3_file* file, int level) {
    return Real(file)->pMethods->xLock(Real(file), level);
}
int Unlock(sqlite3_file* file, int level) {
    return Real(file)->pMethods->xUnlock(Real(file), level);
}
int CheckReservedLock(sqlite3_file* file, int* out) {
    return Real(file)->pMethods->xCheckReservedLock(Real(file), out);
}
int FileControl(sqlite3_file* file, int op, void* arg) {
    return Real(file)->pMethods->xFileControl(Real(file), op, arg);
}
int SectorSize(sqlite3_file* file) {
    return Real(file)->pMethods->xSectorSize(Real(file));
}
int DeviceCharacteristics(sqlite3_file* file) {
    return Real(file)->pMethods->xDeviceCharacteristics(Real(file));
}
// The engine changes this shared memory through the returned mapping, so those changes do not pass
// through Write or the plan.
int ShmMap(sqlite3_file* file, int page, int size, int extend, void volatile** out) {
    return Real(file)->pMethods->xShmMap(Real(file), page, size, extend, out);
}
int ShmLock(sqlite3_file* file, int offset, int n, int flags) {
    return Real(file)->pMethods->xShmLock(Real(file), offset, n, flags);
}
void ShmBarrier(sqlite3_file* file) {
    Real(file)->pMethods->xShmBarrier(Real(file));
}
int ShmUnmap(sqlite3_file* file, int deleteFlag) {
    return Real(file)->pMethods->xShmUnmap(Real(file), deleteFlag);
}
int Fetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
    return Real(file)->pMethods->xFetch(Real(file), offset, amount, out);
}
int Unfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
    return Real(file)->pMethods->xUnfetch(Real(file), offset, page);
}

// Entries are positional and must follow the order of sqlite3_io_methods; version 3 tells the
// engine that the shared-memory and Fetch entries are present.
const sqlite3_io_methods kMethods = {
    3,         Close,        Read,       Write,    Truncate,   Sync,       FileSize,
    Lock,      Unlock,       CheckReservedLock,    FileControl, SectorSize, DeviceCharacteristics,
    ShmMap,    ShmLock,      ShmBarrier, ShmUnmap, Fetch,      Unfetch,
};

int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags) {
    auto* counted = reinterpret_cast<CountedFile*>(file);
    // Null methods tell the engine not to call xClose, so a failed open must return with this
    // still null.
    counted->base.pMethods = nullptr;
    counted->real = reinterpret_cast<sqlite3_file*>(counted + 1);
    const std::string path = name ? name : "(temporary)";
    struct stat info;
    // Only a named file that stat cannot find counts as a creation; reopening an existing file or
    // opening a nameless temporary one skips the plan.
    const bool creates = name && (flags & SQLITE_OPEN_CREATE) && ::stat(name, &info) != 0;
    auto open = [&] { return g_real->xOpen(g_real, name, counted->real, flags, outFlags); };
    const int rc = creates ? Gated(Plan::Operation::create, path, SQLITE_CANTOPEN, open) : open();
    if (rc != SQLITE_OK) {
        if (counted->real->pMethods)
            counted->real->pMethods->xClose(counted->real);
        return rc;
    }
    // Allocated only after success, because Close is what frees it and a failed open does not get
    // there.
    counted->path = new std::string(path);
    counted->base.pMethods = &kMethods;
    return SQLITE_OK;
}

int Delete(sqlite3_vfs*, const char* name, int syncFolder) {
    return Gated(Plan::Operation::remove, name, SQLITE_IOERR_DELETE,
                 [&] { return g_real->xDelete(g_real, name, syncFolder); });
}

int Access(sqlite3_vfs*, const char* name, int flags, int* out) {
    return g_real->xAccess(g_real, name, flags, out);
}
int FullPathname(sqlite3_vfs*, const char* name, int size, char* out) {
    return g_real->xFullPathname(g_real, name, size, out);
}
void* DlOpen(sqlite3_vfs*, const char* name) {
    return g_real->xDlOpen(g_real, name);
}
void DlError(sqlite3_vfs*, int size, char* out) {
    g_real->xDlError(g_real, size, out);
}
void (*DlSym(sqlite3_vfs*, void* handle, const char* symbol))(void) {
    return g_real->xDlSym(g_real, handle, symbol);
}
void DlClose(sqlite3_vfs*, void* handle) {
    g_real->xDlClose(g_real, handle);
}
int Randomness(sqlite3_vfs*, int size, char* out) {
    return g_real->xRandomness(g_real, size, out);
}
int Sleep(sqlite3_vfs*, int microseconds) {
    return g_real->xSleep(g_real, microseconds);
}
int CurrentTime(sqlite3_vfs*, double* out) {
    return g_real->xCurrentTime(g_real, out);
}
int GetLastError(sqlite3_vfs*, int size, char* out) {
    return g_real->xGetLastError ? g_real->xGetLastError(g_real, size, out) : 0;
}
int CurrentTimeInt64(sqlite3_vfs*, sqlite3_int64* out) {
    return g_real->xCurrentTimeInt64(g_real, out);
}

}  // namespace

void RegisterSqliteFileCalls() {
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_initialize();
        // Must come before the registration below; afterwards the default would be g_counted, and
        // each forwarded call would come back to itself without end.
        g_real = sqlite3_vfs_find(nullptr);
        if (!g_real)
            return;
        g_counted = sqlite3_vfs{};
        g_counted.iVersion = 2;
        // The engine allocates this many bytes per file, which gives Open the room behind
        // CountedFile for the real file.
        g_counted.szOsFile = static_cast<int>(sizeof(CountedFile)) + g_real->szOsFile;
        g_counted.mxPathname = g_real->mxPathname;
        g_counted.zName = "counted-files";
        g_counted.xOpen = Open;
        g_counted.xDelete = Delete;
        g_counted.xAccess = Access;
        g_counted.xFullPathname = FullPathname;
        g_counted.xDlOpen = DlOpen;
        g_counted.xDlError = DlError;
        g_counted.xDlSym = DlSym;
        g_counted.xDlClose = DlClose;
        g_counted.xRandomness = Randomness;
        g_counted.xSleep = Sleep;
        g_counted.xCurrentTime = CurrentTime;
        g_counted.xGetLastError = GetLastError;
        g_counted.xCurrentTimeInt64 = CurrentTimeInt64;
        // The 1 makes it the default, so connections opened later without naming a VFS use it;
        // those already open keep theirs.
        sqlite3_vfs_register(&g_counted, 1);
    });
}
