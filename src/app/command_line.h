#pragma once
// The executable's options, read with CLI11.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "runtime/platform.h"

// The name the game goes by on the command line, and before each line it tells its operator.
inline constexpr std::string_view kProgramName = "kalvorin";

struct CommandLine {
    rt::PlatformOptions platform;
    std::optional<std::filesystem::path> store;
    std::optional<std::filesystem::path> config;
    std::string script = "-";  // headless: the command file, "-" for standard input
};

// What the command line asks for: a game to run, or a text to print and an exit code (--help and
// --version: 0 on standard output; a bad option: 2 on standard error).
struct CommandLineResult {
    std::optional<CommandLine> run;
    int exitCode = 0;
    std::string output;
    std::string error;
};

CommandLineResult parseCommandLine(int argc, const char* const* argv);

// The logical screens the menus are laid out for: portrait, at least 480 x 800. Returns an empty
// text when w x h is one, else what is wrong with it.
std::string checkLogicalScreen(int w, int h);
