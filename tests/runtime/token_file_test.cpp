/*
 * Saves, reloads and removes a login file in a scratch directory, checking its permissions, its
 * contents and what is told when it cannot be kept.
 */
#include "runtime/social/token_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>

#include "runtime/scratch_dir.h"

namespace {

// A file that cannot be examined gives 0, which matches no mode expected here.
mode_t modeOf(const std::filesystem::path& p) {
    struct stat st {};
    return stat(p.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

TEST(TokenFile, IsPrivateFromItsCreationWhateverTheUmaskOrTheFileBefore) {
    ScratchDir dir;
    const auto path = dir / "new" / "folder" / "login.json";
    std::ostringstream messages;
    rt::TokenFile file(path, messages);
    // With no umask to strip bits, the 0600 and 0700 below must come from save() itself.
    const mode_t before = umask(0);
    ASSERT_TRUE(file.save({"1", "secret-1", 0}));
    umask(before);
    EXPECT_EQ(modeOf(path), 0600u);
    EXPECT_EQ(modeOf(path.parent_path()), 0700u);

    // A file left readable by others is replaced by a private one.
    chmod(path.c_str(), 0644);
    ASSERT_TRUE(file.save({"1", "secret-2", 99}));
    EXPECT_EQ(modeOf(path), 0600u);
    // One entry only: replacing the file leaves no temporary one beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(path.parent_path()), {}), 1);
    const auto back = file.load();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->accessToken, "secret-2");
    EXPECT_EQ(back->expiresAt, 99);

    file.remove();
    EXPECT_FALSE(file.load());
    EXPECT_EQ(messages.str(), "") << "a missing file is no trouble";
}

TEST(TokenFile, APlaceThatCannotHoldItIsToldWithoutTheToken) {
    ScratchDir dir;
    // A regular file where a folder is needed makes save() fail, for root too.
    writeFile(dir / "not-a-folder", "");
    std::ostringstream messages;
    rt::TokenFile file(dir / "not-a-folder" / "login.json", messages);
    EXPECT_FALSE(file.save({"1", "secret-3", 0}));
    EXPECT_NE(messages.str().find("this run only"), std::string::npos);
    EXPECT_EQ(messages.str().find("secret-3"), std::string::npos);
}

}  // namespace
