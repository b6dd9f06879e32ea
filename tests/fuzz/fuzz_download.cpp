// The election download reader on arbitrary files: whatever the bytes, the
// reader ends in the model or in an exception the caller reports, never in a
// crash, a hang or a sanitizer report. Each input is read as the voting
// terminal and as the check-in station would. A plain (not gzip) input is
// read too: the gzip layer passes such a file through unchanged.

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "election/DownloadData.h"
#include "election/util/ProgramVariant.h"
#include "platform/Exception.h"

namespace {

// A scratch folder for the input file and the report script, removed when
// the fuzzer exits.
struct ScratchFolder {
    ScratchFolder() {
        char pattern[] = "/tmp/fuzz-download-XXXXXX";
        if (!mkdtemp(pattern))
            abort();
        path = std::string(pattern) + "/";
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::string path;
};

const std::string& Folder() {
    static const ScratchFolder folder;
    return folder.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path = Folder() + "election.dld";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        abort();
    if (size > 0 && std::fwrite(data, 1, size, file) != size)
        abort();
    std::fclose(file);

    for (ProgramVariant variant : {ProgramVariant::Terminal, ProgramVariant::CheckIn}) {
        SetProgramVariant(variant);
        CDownloadData download(Folder() + "tabscript.tso");
        try {
            download.ReadFile(path);
        } catch (const CException&) {
        }
    }
    return 0;
}
