#include "election/util/FileCopy.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "platform/File.h"
#include "platform/FileCalls.h"

namespace {

bool CopyContents(int in, int out) {
    std::vector<char> buffer(1 << 16);
    for (;;) {
        ssize_t got = read(in, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got == 0;
        if (!FileCalls::WriteAll(out, buffer.data(), static_cast<std::size_t>(got)))
            return false;
    }
}

}  // namespace

// The copy is written beside the target and renamed over it only when it is
// whole and on stable storage, so a failed copy never leaves a truncated file
// where a good one was.
bool CopyFileReplacing(const std::string& source, const std::string& target) {
    int in = open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0)
        return false;
    const std::string temporary = target + ".copying";
    int out = FileCalls::Open(temporary, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out < 0) {
        close(in);
        return false;
    }
    bool ok = CopyContents(in, out) && FileCalls::Sync(out) == 0;
    ok = close(out) == 0 && ok;
    close(in);
    if (ok)
        ok = FileCalls::Rename(temporary, target) == 0;
    if (!ok) {
        FileCalls::Remove(temporary);
        return false;
    }
    CFile::TrySyncParentFolder(target);
    return true;
}
