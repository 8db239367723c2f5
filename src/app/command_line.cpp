/*
 * Turns argv into either a CommandLine to run or a text with an exit code. CLI11 splits the words
 * and stores most values as raw text; numbers, sizes and the script path are converted and checked
 * afterwards, and the first mistake found ends the work with a one-line refusal. Help and version
 * leave through exceptions that CLI11 throws. result.run is set in the last step, so a caller that
 * finds it set has options that passed the checks here.
 */
#include "app/command_line.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>
#include <system_error>

#include "runtime/command_line_mistakes.h"
#include "runtime/operator_log.h"

#ifndef KALVORIN_VERSION
// The build may define the version; without it --version prints "kalvorin unknown".
#define KALVORIN_VERSION "unknown"
#endif

namespace {

// The help texts in parseCommandLine repeat the lower and upper limits in words, and so does the
// refusal for --screen-dpi, so they must change together with these constants.
constexpr int kMinWidth = 480, kMinHeight = 800, kMaxSide = 8192;
constexpr int kMinDpi = 60, kMaxDpi = 1000;
constexpr double kMinScreenDpi = 30, kMaxScreenDpi = 2000;

// Whole numbers are read in plain decimal only: CLI11's own reading takes "0x10" and "010" as
// numbers and turns a seed past the largest one into the largest one without a word.
template <class Int>
bool wholeNumber(const std::string& s, Int& out) {
    // from_chars skips no blanks, takes no plus sign and stops at the first character that is no
    // digit, so p == end is what refuses the rest: "0x10" stops at the x and fails, while "010" is
    // read as ten. A number too large for Int sets ec. After a failure out may still have been
    // written, as with "12x", which leaves 12 in it.
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return !s.empty() && ec == std::errc() && p == end;
}

// A real number in plain notation; "nan" and "inf" are no density.
bool finiteNumber(const std::string& s, double& out) {
    const char* end = s.data() + s.size();
    // The general format takes both "326.5" and "3e2". from_chars also reads "inf" and "nan"
    // without an error, which is why isfinite is tested as well.
    auto [p, ec] = std::from_chars(s.data(), end, out, std::chars_format::general);
    return !s.empty() && ec == std::errc() && p == end && std::isfinite(out);
}

bool parseSize(const std::string& text, int& w, int& h) {
    // Splits at the first x: "720x1280" gives 720 and 1280, while "720x1280x2" leaves "1280x2" for
    // the height and fails. A minus sign gets through here, since both sides are int;
    // checkLogicalScreen refuses the negative side.
    const auto x = text.find('x');
    return x != std::string::npos && wholeNumber(text.substr(0, x), w) &&
           wholeNumber(text.substr(x + 1), h);
}

// A script is anything the game can read commands from: a file, a pipe or FIFO, /dev/stdin, a
// process substitution; "-" is standard input. It is not opened here: a FIFO opened twice would
// lose what its writer sent to the first opening. A directory holds no commands.
std::string checkScript(const std::string& path) {
    if (path == "-") return {};
    if (path.empty()) return "--script takes a path (or \"-\"), not \"\"";
    std::error_code ec;
    // The form with an error_code does not throw, so a path that cannot be looked up becomes a
    // message for the player.
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) return "no script file " + path;
    if (std::filesystem::is_directory(status))
        return path + " is a directory, not a file of runner commands";
    if (access(path.c_str(), R_OK) != 0) return "cannot read script " + path;
    return {};
}

std::string inQuotes(const std::string& value) {
    return "\"" + value + "\"";
}

}  // namespace

std::string checkLogicalScreen(int w, int h) {
    // A square such as 800x800 passes. 900x850 meets both minimums but fails because its height is
    // below its width.
    if (w >= kMinWidth && h >= kMinHeight && h >= w && w <= kMaxSide && h <= kMaxSide) return {};
    return "the screen must be portrait (height not below width) and at least " +
           std::to_string(kMinWidth) + "x" + std::to_string(kMinHeight) + " (at most " +
           std::to_string(kMaxSide) +
           " each side), for example 480x800, 480x854, 720x1280 or 1080x1920; the window itself "
           "can have any size and shows the screen scaled";
}

CommandLineResult parseCommandLine(int argc, const char* const* argv) {
    CommandLine cl;
    // Kept as text so that the helpers above decide what a number is and a refusal can quote what
    // was typed. An option given as "" and one left out both leave an empty string here; count()
    // on the option tells them apart.
    std::string window, dpi, screenDpi, seed, script;
    CLI::App app{"Kalvorin: stack the pieces into a tower that does not fall.",
                 std::string(kProgramName)};
    app.set_version_flag("--version", std::string(kProgramName) + " " + KALVORIN_VERSION);
    // Unknown words are collected and told below, so that "--help --bogus" is a mistake too.
    app.allow_extras();
    app.footer(
        "In the window: the mouse (or a touch) taps, Escape is the back key, F11 or Alt+Enter\n"
        "toggles fullscreen, and minimising sends the game to the background.\n"
        "KALVORIN_ASSETS names another asset directory.");

    app.add_flag("--headless", cl.platform.headless,
                 "run without a window or sound: runner commands on standard input (or "
                 "--script), one JSON answer per line");
    CLI::Option* windowOption =
        app.add_option("--window", window,
                       "the logical screen, a portrait WxH of at least 480x800 (default "
                       "480x800); the window can be resized and shows it scaled with bars")
            ->type_name("WxH");
    CLI::Option* dpiOption =
        app.add_option("--dpi", dpi,
                       "the runtime density, 60 to 1000 (default: the density class nearest "
                       "160 x width / 480)")
            ->type_name("N");
    CLI::Option* screenDpiOption =
        app.add_option("--screen-dpi", screenDpi,
                       "the phone screen's DPI, 30 to 2000 (default: 160 x width / 480, "
                       "whatever the monitor)")
            ->type_name("N");
    CLI::Option* seedOption =
        app.add_option("--seed", seed, "the random seed (default: from the time; headless: 1)")
            ->type_name("N");
    app.add_option("--store", cl.store,
                   "the progress store (default $XDG_DATA_HOME/kalvorin/progress.db, else "
                   "~/.local/share/kalvorin/progress.db)")
        ->type_name("PATH");
    app.add_option("--config", cl.config,
                   "the settings file (its keys: settings.md in the game's documentation, "
                   "share/doc/kalvorin)")
        ->type_name("PATH");
    CLI::Option* scriptOption =
        app.add_option("--script", script,
                       "with --headless: the file of runner commands (\"-\": standard input)")
            ->type_name("FILE");
    app.add_flag("--fullscreen", cl.platform.fullscreen,
                 "start in a fullscreen window (F11 or Alt+Enter toggles it)");

    CommandLineResult result;
    // Every mistake is one line: the player reads it without scrolling.
    auto refuse = [&](const std::string& why) {
        // Fills the shared result and returns a copy of it. run is still empty whenever this is
        // called, and that is how main knows there is no game to start.
        result.exitCode = 2;
        std::ostringstream line;
        // Logging into a string stream gives the line the operator log's form while leaving the
        // printing to the caller.
        rt::OperatorLog(std::string(kProgramName), line).tell(why + " (--help lists the options)");
        result.error = line.str();
        return result;
    };
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        // The throw skips the checks after the try block, so stray words have to be looked for
        // here too. CallForHelp and CallForVersion are themselves kinds of ParseError: their
        // handlers must stay ahead of that one, or --help would end as a mistake.
        if (auto why = rt::unexpectedWord(app)) return refuse(*why);
        result.output = app.help();
        if (result.output.back() != '\n') result.output += '\n';
        return result;
    } catch (const CLI::CallForVersion& e) {
        if (auto why = rt::unexpectedWord(app)) return refuse(*why);
        result.output = std::string(e.what()) + "\n";
        return result;
    } catch (const CLI::ParseError& e) {
        return refuse(rt::plainParseError(e, app));
    }
    if (auto why = rt::unexpectedWord(app)) return refuse(*why);
    if (auto why = rt::repeatedOption(app)) return refuse(*why);
    // An empty path names no file: the game would run without the store or settings asked for.
    using PathOption = std::pair<const char*, const std::optional<std::filesystem::path>*>;
    // An option that was left out has an empty optional and passes; a path that was given but
    // holds nothing is refused.
    for (const auto& [name, path] : {PathOption{"--store", &cl.store}, {"--config", &cl.config}})
        if (*path && (*path)->empty()) return refuse(std::string(name) + " takes a path, not \"\"");

    if (windowOption->count()) {
        // This writes straight into cl.platform before the size is checked. That does no harm,
        // because a refusal returns without handing cl over.
        if (!parseSize(window, cl.platform.width, cl.platform.height))
            return refuse("--window takes WxH, for example 720x1280, not " + inQuotes(window));
        if (const std::string why = checkLogicalScreen(cl.platform.width, cl.platform.height);
            !why.empty())
            return refuse("--window " + window + ": " + why);
    }
    if (dpiOption->count()) {
        int value = 0;
        // Both limits are allowed: 60 and 1000 are taken, 59 and 1001 refused. The value reaches
        // cl once it has passed.
        if (!wholeNumber(dpi, value) || value < kMinDpi || value > kMaxDpi)
            return refuse("--dpi takes a whole number from " + std::to_string(kMinDpi) + " to " +
                          std::to_string(kMaxDpi) + ", not " + inQuotes(dpi));
        cl.platform.dpi = value;
    }
    if (screenDpiOption->count()) {
        double value = 0;
        if (!finiteNumber(screenDpi, value) || value < kMinScreenDpi || value > kMaxScreenDpi)
            return refuse("--screen-dpi takes a number from 30 to 2000, not " +
                          inQuotes(screenDpi));
        cl.platform.screenDpi = value;
    }
    // The refusal names the range of a 64-bit unsigned number, so platform.seed must be of that
    // type for the text to hold.
    if (seedOption->count() && !wholeNumber(seed, cl.platform.seed))
        return refuse("--seed takes a whole number from 0 to " +
                      std::to_string(std::numeric_limits<std::uint64_t>::max()) + ", not " +
                      inQuotes(seed));

    // Options that do nothing in the mode given are mistakes the player should hear about.
    if (scriptOption->count()) {
        // Asked before the path is looked at, so that a player in window mode hears about the
        // missing --headless and not about the file. Without --script, cl.script keeps its default
        // "-".
        if (!cl.platform.headless)
            return refuse("--script needs --headless (the window is played with the mouse)");
        if (const std::string why = checkScript(script); !why.empty()) return refuse(why);
        cl.script = script;
    }
    if (cl.platform.fullscreen && cl.platform.headless)
        return refuse("--fullscreen needs a window; it does nothing with --headless");
    // cl is moved from here, so nothing may read it after this line.
    result.run = std::move(cl);
    return result;
}
