/*
 * Keeps one login as a small JSON file and works out where such a file belongs. save() writes a
 * temporary file beside the target, syncs it, renames it over the target and syncs the folder, so
 * load() meets either the old contents or the new. load() accepts a file only when its size and
 * its three fields have the expected form. With an empty path, load(), save() and remove() do
 * nothing.
 */
#include "runtime/social/token_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

#include "runtime/store/store_path.h"

namespace rt {

namespace {

constexpr std::streamsize kMaxFileBytes = 64 * 1024;

// write() may take only part of the text or be interrupted by a signal, so it is repeated from
// where it stopped.
bool writeAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// Makes the folder (owner only) and its parents where they are missing.
bool makeFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    if (std::filesystem::is_directory(folder, ec)) return true;
    // The recursion ends at an existing folder, at an empty parent, or at a root that is its own
    // parent.
    if (!folder.parent_path().empty() && folder.parent_path() != folder &&
        !makeFolder(folder.parent_path()))
        return false;
    // EEXIST counts as success because another process may have made the folder since the check
    // above.
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// A rename or removal survives a crash only once the folder itself is synced. This is best effort:
// a failure is not reported.
void syncFolder(const std::filesystem::path& folder) {
    const int fd =
        ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::filesystem::path defaultStateFile(std::string_view appName, std::string_view fileName) {
    const std::filesystem::path stateHome = xdgBaseDirectory("XDG_STATE_HOME", ".local/state");
    if (stateHome.empty()) return {};
    return stateHome / appName / fileName;
}

TokenFile::TokenFile(std::filesystem::path path, std::ostream& diagnostics)
    : path_(std::move(path)), diagnostics_(&diagnostics) {}

std::optional<SavedToken> TokenFile::load() const {
    if (path_.empty()) return std::nullopt;
    std::ifstream in(path_, std::ios::binary);
    if (!in) return std::nullopt;  // never logged in, or logged out
    // One byte more than the limit is read so that an oversized file shows: 65536 bytes pass,
    // 65537 do not.
    std::string text(size_t(kMaxFileBytes) + 1, '\0');
    in.read(text.data(), kMaxFileBytes + 1);
    text.resize(size_t(in.gcount()));
    // With exceptions turned off, malformed text gives a discarded value, which fails is_object()
    // below.
    const auto json = nlohmann::json::parse(text, nullptr, false);
    const bool usable = text.size() <= size_t(kMaxFileBytes) && json.is_object() &&
                        json.contains("app_id") && json["app_id"].is_string() &&
                        json.contains("access_token") && json["access_token"].is_string() &&
                        !json["access_token"].get<std::string>().empty() &&
                        json.contains("expires_at") && json["expires_at"].is_number_integer();
    if (!usable) {
        // Its contents are a secret, or garbage: only the path is told.
        *diagnostics_ << "the saved login in " << path_.string()
                      << " cannot be read; log in again to replace it\n";
        return std::nullopt;
    }
    return SavedToken{json["app_id"].get<std::string>(), json["access_token"].get<std::string>(),
                      json["expires_at"].get<std::int64_t>()};
}

bool TokenFile::save(const SavedToken& token) const {
    if (path_.empty()) return false;
    const std::filesystem::path folder = path_.parent_path();
    // Reads errno, so it must be called before anything else can change it.
    auto fail = [&](const char* what) {
        *diagnostics_ << "cannot keep the login in " << path_.string() << " (" << what << ": "
                      << std::strerror(errno) << "); it lasts for this run only\n";
        return false;
    };
    if (!folder.empty() && !makeFolder(folder)) return fail("folder");
    const std::string text = nlohmann::json{{"app_id", token.appId},
                                            {"access_token", token.accessToken},
                                            {"expires_at", token.expiresAt}}
                                 .dump() +
                             "\n";
    // A fresh name each try: O_EXCL never reuses a file someone else made, and the mode is the
    // file's from its first moment.
    std::filesystem::path temporary;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        temporary = path_;
        temporary += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(attempt);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
        // Only a name already taken is worth another try; other errors would just repeat.
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) return fail("create");
    const bool written = writeAll(fd, text) && ::fsync(fd) == 0;
    // close() and unlink() can overwrite errno, so the write's own error is put back before it is
    // told.
    const int savedErrno = errno;
    ::close(fd);
    if (!written || ::rename(temporary.c_str(), path_.c_str()) != 0) {
        if (!written) errno = savedErrno;
        ::unlink(temporary.c_str());
        return fail("write");
    }
    syncFolder(folder);
    return true;
}

void TokenFile::remove() const {
    if (path_.empty()) return;
    // A file that is not there is no error, and then there is no change to sync.
    if (::unlink(path_.c_str()) == 0) syncFolder(path_.parent_path());
}

}  // namespace rt
