// The hardening a build gets by default, seen where it matters: in the programs built (readelf),
// and in what a packager's own flags leave of it (a small project configured with the same rules).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "runtime/scratch_dir.h"
#include "support/shell_command.h"

namespace {

namespace fs = std::filesystem;

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Only a symbol whose version mark follows _chk directly counts: __memcpy_chk@GLIBC is a hit,
// while __stack_chk_fail@GLIBC, which tells of the stack protector, is not.
bool hasFortifiedCall(const std::string& symbols) {
    std::istringstream lines(symbols);
    for (std::string line; std::getline(lines, line);)
        if (has(line, "_chk@") && !has(line, "__stack_chk_fail")) return true;
    return false;
}

TEST(Hardening, TheBuiltProgramsAreHardened) {
    if (!KALVORIN_HARDENED) GTEST_SKIP() << "this build was configured without hardening";
    for (const char* program : {KALVORIN_BINARY, KALVORIN_SCORE_SERVER_BINARY}) {
        SCOPED_TRACE(program);
        const CommandRun header = runCommand("readelf -hW " + shellQuoted(program));
        const CommandRun dynamic = runCommand("readelf -dW " + shellQuoted(program));
        const CommandRun segments = runCommand("readelf -lW " + shellQuoted(program));
        const CommandRun symbols = runCommand("readelf --dyn-syms -W " + shellQuoted(program));
        // A failed readelf ends the test here, so that its empty output is not taken for a program
        // without hardening.
        ASSERT_EQ(header.status, 0) << header.output;
        // Shared libraries are of type DYN too; the words in parentheses are what tell an
        // executable.
        EXPECT_TRUE(has(header.output, "DYN (Position-Independent Executable")) << header.output;
        // readelf shows immediate binding as BIND_NOW in the dynamic flags or as NOW in the second
        // flags entry, and either will do.
        EXPECT_TRUE(has(dynamic.output, "BIND_NOW") || has(dynamic.output, "Flags: NOW"))
            << dynamic.output;
        // RELRO turns relocated data read-only after start; with immediate binding that covers the
        // whole global offset table.
        EXPECT_TRUE(has(segments.output, "GNU_RELRO")) << segments.output;
        EXPECT_TRUE(has(symbols.output, "__stack_chk_fail"));
        // Fortify puts glibc's checked forms (__memcpy_chk, __fprintf_chk, ...) in place of
        // calls whose buffer sizes the compiler knows.
        if (KALVORIN_FORTIFIED) {
            EXPECT_TRUE(hasFortifiedCall(symbols.output));
        }
    }
}

// What a build gets, by the flags it was configured with: hardening only when nobody gave flags.
TEST(Hardening, APackagersOwnFlagsAreKeptAsTheyAre) {
    struct Case {
        const char* what;
        // Goes unquoted into the shell command as one NAME=value word for env, so it can hold no
        // spaces; empty adds nothing.
        std::string environment;
        std::string options;
        bool hardened;
    };
    const Case cases[] = {
        {"no flags given", "", "", true},
        {"CXXFLAGS in the environment", "CXXFLAGS=-O1", "", false},
        {"LDFLAGS in the environment", "LDFLAGS=-Wl,-O1", "", false},
        {"CPPFLAGS in the environment", "CPPFLAGS=-DPACKAGED", "", false},
        {"CMAKE_CXX_FLAGS given", "", "-DCMAKE_CXX_FLAGS=-O1", false},
        {"hardening turned off", "", "-DKALVORIN_HARDEN=OFF", false},
    };
    ScratchDir dir;
    std::ofstream(dir / "main.cpp") << "int main() { return 0; }\n";
    // The project is configured but never compiled: the exported compile_commands.json already
    // holds the flags to look for.
    std::ofstream(dir / "CMakeLists.txt")
        << "cmake_minimum_required(VERSION 3.25)\nproject(probe LANGUAGES CXX)\n"
        << "set(CMAKE_EXPORT_COMPILE_COMMANDS ON)\n"
        << "include(" << KALVORIN_SOURCE_DIR << "/cmake/hardening.cmake)\n"
        << "add_executable(probe main.cpp)\n";
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs its own folder, since CMake caches the flags of the first configuration
        // and would carry them into the next case.
        const fs::path build = dir / ("build" + std::to_string(n++));
        // The caller's own flag variables are removed before the case's are set; otherwise a test
        // run inside a package build would fail the "no flags given" row.
        const CommandRun configured =
            runCommand("env -u CXXFLAGS -u LDFLAGS -u CPPFLAGS " + c.environment + " " +
                       KALVORIN_CMAKE + " -S " + shellQuoted(dir.path()) + " -B " +
                       shellQuoted(build) + " -DCMAKE_BUILD_TYPE=Release " + c.options);
        ASSERT_EQ(configured.status, 0) << configured.output;
        const std::string commands = fileText(build / "compile_commands.json");
        // Without this, an empty file would pass every row that expects no hardening.
        ASSERT_TRUE(has(commands, "main.cpp")) << commands;
        EXPECT_EQ(has(commands, "-fstack-protector-strong"), c.hardened) << commands;
        EXPECT_EQ(has(commands, "-D_FORTIFY_SOURCE=2"), c.hardened) << commands;
        // Linker flags are not in compile_commands.json; CMake's Makefile generators write them to
        // link.txt while configuring.
        const std::string link = fileText(build / "CMakeFiles/probe.dir/link.txt");
        EXPECT_EQ(has(link, "-z,relro,-z,now"), c.hardened) << link;
    }
}

}  // namespace
