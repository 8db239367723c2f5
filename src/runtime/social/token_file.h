#pragma once
// The network's access token, kept between runs in a file of its own that only the player can
// read. The token is a secret: it is never written anywhere else and never told in a message.

#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace rt {

struct SavedToken {
    std::string appId;  // the application the token was given to
    std::string accessToken;
    std::int64_t expiresAt = 0;  // seconds since the epoch; 0: the network gave no end
};

// $XDG_STATE_HOME/<appName>/<fileName>, or ~/.local/state/<appName>/<fileName> when
// XDG_STATE_HOME is unset, empty or not absolute. Empty when there is no home directory either.
std::filesystem::path defaultStateFile(std::string_view appName, std::string_view fileName);

class TokenFile {
  public:
    // path empty: nothing is kept between runs.
    TokenFile(std::filesystem::path path, std::ostream& diagnostics);

    // The saved token, or nothing when there is none or the file cannot be used (told once).
    std::optional<SavedToken> load() const;
    // Replaces the file as a whole: a new file, mode 0600 from its creation, written and synced
    // under a temporary name and then renamed over the old one. False (and told) on failure.
    bool save(const SavedToken& token) const;
    void remove() const;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
    std::ostream* diagnostics_;
};

}  // namespace rt
