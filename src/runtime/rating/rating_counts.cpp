/*
 * Keeps a few counts and one answer in a small text file of "key = value" lines. Reading hands the
 * parsing to Settings, with a default and a check for each key, and then turns the texts into
 * numbers and an enum value. Writing builds the whole text anew and swaps it in through a
 * temporary file, so the keys and answer words must stay the same on both sides.
 */
#include "runtime/rating/rating_counts.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>

#include "runtime/settings/settings.h"

namespace rt {
namespace {

// The position of each word is the numeric value of its RatingCounts::Answer: reading casts index
// to enum, writing casts back. Reordering one without the other changes what stored files mean.
constexpr std::array<const char*, 4> kAnswers = {"none", "yes", "no", "later"};

bool isCount(std::string_view value) {
    std::int64_t number = 0;
    // from_chars stops at the first character that is no digit, so "12x" parses as 12 but leaves
    // end short of the text's end and is refused. Empty and overflowing texts come back as errors.
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
    return error == std::errc() && end == value.data() + value.size() && number >= 0;
}

bool isAnswer(std::string_view value) {
    for (const char* answer : kAnswers) {
        if (value == answer) return true;
    }
    return false;
}

// Text that doesn't parse gives 0, since from_chars then leaves number untouched.
std::int64_t countOf(const std::string& value) {
    std::int64_t number = 0;
    std::from_chars(value.data(), value.data() + value.size(), number);
    return number;
}

// Writes all of data to fd, or returns the errno.
int writeAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t written = ::write(fd, data.data() + done, data.size() - done);
        if (written < 0 && errno == EINTR) continue;
        // A write of 0 bytes sets no errno; it counts as EIO, or the loop might never end.
        if (written <= 0) return written < 0 ? errno : EIO;
        done += static_cast<std::size_t>(written);
    }
    return 0;
}

}  // namespace

RatingCounts readRatingCounts(const std::filesystem::path& file, std::ostream& diagnostics) {
    RatingCounts counts;
    std::error_code error;
    if (!std::filesystem::exists(file, error)) return counts;

    Settings values({{"launches", "0", &isCount, "a whole number from 0"},
                     {"significant_events", "0", &isCount, "a whole number from 0"},
                     {"answer", "none", &isAnswer, "none, yes, no or later"},
                     {"later_answered_at", "0", &isCount, "a whole number from 0"}});
    values.loadFile(file, diagnostics);
    counts.launches = countOf(values.get("launches"));
    counts.significantEvents = countOf(values.get("significant_events"));
    for (std::size_t i = 0; i < kAnswers.size(); ++i) {
        if (values.get("answer") == kAnswers[i])
            counts.answer = static_cast<RatingCounts::Answer>(i);
    }
    counts.laterAnsweredAt = countOf(values.get("later_answered_at"));
    return counts;
}

std::string writeRatingCounts(const std::filesystem::path& file, const RatingCounts& counts) {
    const std::string text =
        "# The rating prompt's own counts, kept by the game.\n"
        "launches = " +
        std::to_string(counts.launches) +
        "\n"
        "significant_events = " +
        std::to_string(counts.significantEvents) +
        "\n"
        "answer = " +
        kAnswers[static_cast<std::size_t>(counts.answer)] +
        "\n"
        "later_answered_at = " +
        std::to_string(counts.laterAnsweredAt) + "\n";
    // In the same directory as the target, since rename can't cross file systems.
    const std::filesystem::path temporary(file.native() + ".new");
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return std::strerror(errno);
    int error = writeAll(fd, text);
    // Synced before the rename, so that a crash can't leave the final name on unwritten data.
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    // Closed even after a failure, but the first error is the one reported.
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && std::rename(temporary.c_str(), file.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return std::strerror(error);
    }
    // The rename itself is only durable once the directory is synced.
    const std::filesystem::path directory =
        file.parent_path().empty() ? std::filesystem::path(".") : file.parent_path();
    // A failure here goes unreported: the new file is already in place.
    if (const int dir = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

}  // namespace rt
