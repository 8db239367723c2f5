/*
 * Checks settings that start from built-in defaults and are replaced by lines of "key = value"
 * text, given directly or read from a file. Each test builds the same small set and loads into it,
 * with messages going to a stream that the test can inspect. Bad input costs one message per
 * problem and leaves the earlier value standing, while good lines around it still count.
 */
#include "runtime/settings/settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "runtime/scratch_dir.h"

namespace {

using ::testing::HasSubstr;

rt::Settings sample() {
    // Only the server has a check, and the words after it complete the message "must be ...". The
    // other two accept any text.
    return rt::Settings({{"server", "http://127.0.0.1:8080/", &rt::isWebAddress, "a web address"},
                         {"app_id", "org.example", nullptr, {}},
                         {"page", "https://example.org/#top", nullptr, {}}});
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    // getline yields no extra empty line after the last newline, so the count equals the number of
    // messages.
    for (std::string line; std::getline(stream, line);) lines.push_back(line);
    return lines;
}

TEST(Settings, DefaultsStandUntilAFileReplacesThem) {
    rt::Settings settings = sample();
    EXPECT_EQ("http://127.0.0.1:8080/", settings.get("server"));
    std::ostringstream messages;
    // Mixes a byte order mark, both kinds of line ending and blanks around key and value. The
    // address keeps its own '=' and '#': a line is split at its first '=', and '#' opens a comment
    // only as the first character after blanks.
    settings.loadText(
        "\xEF\xBB\xBF# a comment\r\n"
        "\n"
        "  server =  https://scores.example.org/k?a=1#x  \r\n"
        "app_id=\n"
        "   # indented comment = not a setting\n"
        "page = one\n"
        "page = two\n",
        "kalvorin.conf", messages);
    EXPECT_EQ("", messages.str());
    EXPECT_EQ("https://scores.example.org/k?a=1#x", settings.get("server"));
    EXPECT_EQ("", settings.get("app_id"));   // an empty value is a value
    EXPECT_EQ("two", settings.get("page"));  // the later line wins
    // A key that was not declared is an error of the caller, not an empty value.
    EXPECT_THROW(settings.get("no such key"), std::out_of_range);
}

TEST(Settings, EveryBadLineIsToldOnceAndIgnored) {
    rt::Settings settings = sample();
    std::ostringstream messages;
    settings.loadText(
        "server\n"               // no '='
        "= value\n"              // no key
        "colour = blue\n"        // unknown key
        "server = ftp://nope\n"  // rejected by its setting
        "app_id = org.kept\n",
        "kalvorin.conf", messages);
    const auto lines = linesOf(messages.str());
    ASSERT_EQ(4u, lines.size()) << messages.str();
    EXPECT_THAT(lines[0], HasSubstr("kalvorin.conf:1: expected \"key = value\""));
    EXPECT_THAT(lines[1], HasSubstr("kalvorin.conf:2:"));
    EXPECT_THAT(lines[2], HasSubstr("kalvorin.conf:3: unknown setting \"colour\""));
    EXPECT_THAT(lines[3], HasSubstr("kalvorin.conf:4: \"server\" must be a web address"));
    // The rejected address did not touch the default.
    EXPECT_EQ("http://127.0.0.1:8080/", settings.get("server"));
    EXPECT_EQ("org.kept", settings.get("app_id"));  // good lines still count
}

TEST(Settings, AFileThatCannotBeReadLeavesTheDefaults) {
    ScratchDir dir;
    // The second path exists but is a directory, which must fail like a missing file.
    for (const auto& path : {dir / "missing.conf", dir.path()}) {
        rt::Settings settings = sample();
        std::ostringstream messages;
        EXPECT_FALSE(settings.loadFile(path, messages));
        EXPECT_EQ(1u, linesOf(messages.str()).size());
        EXPECT_THAT(messages.str(), HasSubstr("cannot read \"" + path.string() + "\""));
        EXPECT_EQ("org.example", settings.get("app_id"));
    }
    writeFile(dir / "good.conf", "app_id = org.from.file\n");
    rt::Settings settings = sample();
    std::ostringstream messages;
    EXPECT_TRUE(settings.loadFile(dir / "good.conf", messages));
    EXPECT_EQ("org.from.file", settings.get("app_id"));
}

TEST(Settings, WebAddressesNeedAnHttpSchemeAndNoBlanks) {
    EXPECT_TRUE(rt::isWebAddress("http://127.0.0.1:8080/kalvorin"));
    EXPECT_TRUE(rt::isWebAddress("https://example.org"));
    for (const char* bad : {"", "http://", "example.org", "ftp://example.org", "https://a b"}) {
        EXPECT_FALSE(rt::isWebAddress(bad)) << bad;
    }
}

}  // namespace
