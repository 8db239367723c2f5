#pragma once
// How the game and its score server tell a command-line mistake that CLI11 finds: the same words
// in both, so that an operator who knows one knows the other. Header-only, for the two programs
// that parse with CLI11.

#include <CLI/CLI.hpp>
#include <optional>
#include <string>
#include <vector>

namespace rt {

// The first word left over by a parse that allows extras: an option nobody knows, or an argument
// where none is taken. Nothing when every word was taken.
inline std::optional<std::string> unexpectedWord(const CLI::App& app) {
    const std::vector<std::string> extras = app.remaining();
    if (extras.empty()) return std::nullopt;
    const std::string& word = extras.front();
    return word.rfind("-", 0) == 0 && word != "-" ? "unknown option " + word
                                                  : "unexpected argument \"" + word + "\"";
}

inline std::string givenTwice(const std::string& name) {
    return name + " is given more than once";
}

// An option given more than once (a flag too): which of them was meant is not for the program to
// guess, and a wrapper script's own copy would otherwise quietly win or lose.
inline std::optional<std::string> repeatedOption(const CLI::App& app) {
    for (const CLI::Option* option : app.get_options())
        if (option->count() > 1) return givenTwice(option->get_name());
    return std::nullopt;
}

// CLI11 says a missing value as "--window: 1 required WxH missing" and, when it throws on a
// repeat, a repeated one as "--window: At Most 1 required but received 2"; the reader gets the
// option's name and what is wrong with it.
inline std::string plainParseError(const CLI::ParseError& e, const CLI::App& app) {
    const std::string what = e.what();
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&e)) {
        const std::string name = what.substr(0, what.find(':'));
        for (const CLI::Option* option : app.get_options())
            if (option->check_name(name))
                return option->count() > 1
                           ? givenTwice(name)
                           : name + " needs a value (" + option->get_type_name() + ")";
    }
    return what;
}

}  // namespace rt
