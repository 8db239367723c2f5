// The rooms of src/ and the includes allowed between them: arrows only point down
// (app → views and levels → ui → game → runtime), views and levels never include each other,
// and the level data (levels/defs/) includes no level code.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Room {
    std::string folder;                   // under src/
    std::vector<std::string> mayInclude;  // folders under src/, besides its own
};

// The room a path under src/ belongs to: the longest folder of the list that holds it.
const Room* roomOf(const std::vector<Room>& rooms, const std::string& path) {
    const Room* best = nullptr;
    for (const Room& r : rooms)
        if (path.rfind(r.folder + "/", 0) == 0 && (!best || r.folder.size() > best->folder.size()))
            best = &r;
    return best;
}

std::string oneALine(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
}

TEST(IncludeArrows, EveryRoomIncludesOnlyTheRoomsBelowIt) {
    const std::vector<Room> rooms = {
        {"runtime", {}},
        {"game", {"runtime"}},
        {"ui", {"game", "runtime"}},
        {"levels", {"levels/defs", "ui", "game", "runtime"}},
        {"levels/defs", {"game"}},
        {"views", {"ui", "game", "runtime"}},
        {"app", {"views", "levels", "levels/defs", "ui", "game", "runtime"}},
        {"server", {"levels", "levels/defs", "game", "runtime"}},
    };
    const fs::path src = fs::path(KALVORIN_SOURCE_DIR) / "src";
    const std::regex include(R"re(^\s*#\s*include\s+"([^"]+)")re");
    std::vector<std::string> wrong;
    for (const auto& entry : fs::recursive_directory_iterator(src)) {
        if (!entry.is_regular_file()) continue;
        const std::string file = fs::relative(entry.path(), src).generic_string();
        const Room* from = roomOf(rooms, file);
        if (!from) continue;
        std::ifstream in(entry.path());
        std::string line;
        std::smatch m;
        while (std::getline(in, line)) {
            if (!std::regex_search(line, m, include)) continue;
            const std::string target = m[1];
            const Room* to = roomOf(rooms, target);
            if (!to || to == from) continue;
            bool allowed = false;
            for (const std::string& f : from->mayInclude) allowed = allowed || to->folder == f;
            if (!allowed) wrong.push_back(file + " includes " + target);
        }
    }
    EXPECT_TRUE(wrong.empty()) << oneALine(wrong);
}

// The stored keys are read through the progress calls of src/game/ only: no screen, and nothing
// the screens share, spells a key itself.
TEST(IncludeArrows, NoScreenIncludesTheProgressKeys) {
    const fs::path src = fs::path(KALVORIN_SOURCE_DIR) / "src";
    const std::regex keys(R"re(^\s*#\s*include\s+"game/progress_keys\.h")re");
    std::vector<std::string> wrong;
    for (const char* folder : {"ui", "views", "levels", "app"}) {
        for (const auto& entry : fs::recursive_directory_iterator(src / folder)) {
            if (!entry.is_regular_file()) continue;
            std::ifstream in(entry.path());
            std::string line;
            while (std::getline(in, line))
                if (std::regex_search(line, keys))
                    wrong.push_back(fs::relative(entry.path(), src).generic_string());
        }
    }
    EXPECT_TRUE(wrong.empty()) << oneALine(wrong);
}

}  // namespace
