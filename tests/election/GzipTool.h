#pragma once
// The standard gzip tool's reading of a file: the independent check that the
// system's gzip files are ordinary gzip files.

#include <cstdio>
#include <string>

inline std::string GunzipWithTool(const std::string& path) {
    FILE* pipe = popen(("gzip -d -c '" + path + "'").c_str(), "r");
    if (!pipe)
        return "<no gzip>";
    std::string out;
    char buffer[65536];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    return pclose(pipe) == 0 ? out : "<gzip failed>";
}
