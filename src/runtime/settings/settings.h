#pragma once

#include <filesystem>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

// One setting an application knows, with the value it has when no file gives one.
struct SettingDefinition {
    std::string key;
    std::string defaultValue;
    // Optional: whether a value from a file can be used; a rejected value keeps the default.
    std::function<bool(std::string_view)> accepts;
    // What an accepted value looks like, for the message about a rejected one.
    std::string expected;
};

// Accepts an http:// or https:// address with something after the scheme.
bool isWebAddress(std::string_view value);

// The application's settings: a fixed set of keys, each with a default, which a settings file
// may replace. The file is text, one "key = value" per line; white space around key and value
// is dropped, blank lines and lines whose first non-blank character is '#' are comments (a '#'
// later in a line belongs to the value, since addresses can hold one). A value may be empty.
// When a key is given twice, the later line wins.
//
// Bad input never stops the application: an unknown key, a line without '=', or a value that
// its setting rejects is told in one line on the diagnostics stream and ignored; a file that
// cannot be read is told in one line and the defaults stay.
class Settings {
  public:
    explicit Settings(std::vector<SettingDefinition> definitions);

    // Reads a settings file over the current values. False when the file could not be read.
    bool loadFile(const std::filesystem::path& path, std::ostream& diagnostics);
    // Reads settings text; source names it in messages (for example the file's path).
    void loadText(std::string_view text, std::string_view source, std::ostream& diagnostics);

    // The value of a known key. Asking for a key that is not one of the definitions is a
    // programming error and throws std::out_of_range.
    const std::string& get(std::string_view key) const;

    const std::vector<SettingDefinition>& definitions() const { return definitions_; }

  private:
    std::vector<SettingDefinition> definitions_;
    std::vector<std::string> values_;  // parallel to definitions_
};

}  // namespace rt
