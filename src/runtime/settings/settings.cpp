/*
 * Holds the value of each defined key and lets settings text replace it. The constructor fills the
 * values with the defaults, loadFile() reads a file whole and hands it to loadText(), and
 * loadText() overwrites one value for each usable line. Loads add up: a key that a later text does
 * not mention keeps what an earlier one gave it.
 */
#include "runtime/settings/settings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <ostream>
#include <stdexcept>

namespace rt {
namespace {

std::string_view trimmed(std::string_view text) {
    const auto blank = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

// Reads a whole file; on failure returns false with errno's text in error.
bool readFile(const std::filesystem::path& path, std::string& contents, std::string& error) {
    // The error code keeps a missing path from throwing here; fopen then fails and gives the
    // reason.
    std::error_code status;
    if (std::filesystem::is_directory(path, status)) {
        error = "it is a directory";
        return false;
    }
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                               &std::fclose);
    if (!file) {
        error = std::strerror(errno);
        return false;
    }
    char buffer[4096];
    std::size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        contents.append(buffer, count);
    }
    // fread returns 0 both at the end of the file and on an error, and only ferror tells them
    // apart.
    if (std::ferror(file.get())) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

}  // namespace

bool isWebAddress(std::string_view value) {
    for (std::string_view scheme : {"http://", "https://"}) {
        if (value.size() > scheme.size() && value.substr(0, scheme.size()) == scheme &&
            value.find_first_of(" \t") == std::string_view::npos) {
            return true;
        }
    }
    return false;
}

Settings::Settings(std::vector<SettingDefinition> definitions)
    : definitions_(std::move(definitions)) {
    values_.reserve(definitions_.size());
    for (const SettingDefinition& definition : definitions_)
        values_.push_back(definition.defaultValue);
}

bool Settings::loadFile(const std::filesystem::path& path, std::ostream& diagnostics) {
    std::string contents;
    std::string error;
    if (!readFile(path, contents, error)) {
        diagnostics << "cannot read \"" << path.string() << "\" (" << error
                    << "); using the defaults\n"
                    << std::flush;
        return false;
    }
    loadText(contents, path.string(), diagnostics);
    return true;
}

void Settings::loadText(std::string_view text, std::string_view source, std::ostream& diagnostics) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a byte-order mark
    int lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = trimmed(text.substr(0, end));
        // The last line may lack its newline: for "a=1" end is 3, and the limit keeps the step at
        // 3, not 4, which would run past the text.
        text.remove_prefix(std::min(end + 1, text.size()));
        if (line.empty() || line.front() == '#') continue;

        const auto where = [&] {
            return std::string(source) + ":" + std::to_string(lineNumber) + ": ";
        };
        const std::size_t equals = line.find('=');
        // Without a '=' the position is npos and substr takes the whole line, so the key can be
        // cut out before the check.
        const std::string_view key = trimmed(line.substr(0, equals));
        if (equals == std::string_view::npos || key.empty()) {
            diagnostics << where() << "expected \"key = value\", found \"" << line
                        << "\"; line ignored\n";
            continue;
        }
        const std::string_view value = trimmed(line.substr(equals + 1));
        std::size_t index = 0;
        while (index < definitions_.size() && definitions_[index].key != key) ++index;
        if (index == definitions_.size()) {
            diagnostics << where() << "unknown setting \"" << key << "\"; line ignored\n";
            continue;
        }
        const SettingDefinition& setting = definitions_[index];
        // A setting without a check takes any value. A rejected one leaves the current value,
        // which may come from an earlier line or file and not be the default.
        if (setting.accepts && !setting.accepts(value)) {
            diagnostics << where() << "\"" << key << "\" must be " << setting.expected << ", not \""
                        << value << "\"; keeping \"" << values_[index] << "\"\n";
            continue;
        }
        values_[index] = std::string(value);
    }
    diagnostics << std::flush;
}

// The reference leads into values_, so a later load that replaces this key changes what its holder
// sees.
const std::string& Settings::get(std::string_view key) const {
    for (std::size_t i = 0; i < definitions_.size(); ++i) {
        if (definitions_[i].key == key) return values_[i];
    }
    throw std::out_of_range("unknown setting: " + std::string(key));
}

}  // namespace rt
