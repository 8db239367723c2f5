#pragma once
// A shell command run to its end for tests of the build and the installed tree: its exit status
// and everything it printed.

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

struct CommandRun {
    int status = -1;
    std::string output;  // standard output and error together
};

inline CommandRun runCommand(const std::string& command) {
    CommandRun r;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return r;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) r.output.append(buffer, n);
    const int status = pclose(pipe);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// A path as one shell word (the scratch paths hold no quote).
inline std::string shellQuoted(const std::filesystem::path& p) {
    return std::string("'").append(p.string()).append("'");
}

inline std::string fileText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
