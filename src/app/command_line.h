#pragma once
// The executable's options.

#include <filesystem>
#include <optional>
#include <string>

#include "runtime/platform.h"

struct CommandLine {
    rt::PlatformOptions platform;
    std::optional<std::filesystem::path> store;
    std::optional<std::filesystem::path> config;
    std::string script = "-";  // headless: the command file, "-" for standard input
    bool help = false;
};

// Parses argv; on a bad option returns nothing and puts the reason in `error`.
std::optional<CommandLine> parseCommandLine(int argc, char** argv, std::string& error);
extern const char* const kUsage;
