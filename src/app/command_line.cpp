#include "app/command_line.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <fstream>
#include <system_error>

#ifndef KALVORIN_VERSION
#define KALVORIN_VERSION "unknown"
#endif

namespace {

constexpr int kMinWidth = 480, kMinHeight = 800, kMaxSide = 8192;

bool wholeNumber(const std::string& s, int& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}

bool parseSize(const std::string& text, int& w, int& h) {
    const auto x = text.find('x');
    return x != std::string::npos && wholeNumber(text.substr(0, x), w) &&
           wholeNumber(text.substr(x + 1), h);
}

// A script must be a file the game can read; "-" is standard input.
std::string checkScript(const std::string& path) {
    if (path == "-") return {};
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::exists(status)) return "no script file " + path;
    if (!std::filesystem::is_regular_file(status))
        return path + " is not a file (a script is a file of runner commands)";
    if (!std::ifstream(path)) return "cannot read script " + path;
    return {};
}

}  // namespace

std::string checkLogicalScreen(int w, int h) {
    if (w >= kMinWidth && h >= kMinHeight && h >= w && w <= kMaxSide && h <= kMaxSide) return {};
    return "the screen must be portrait (height not below width) and at least " +
           std::to_string(kMinWidth) + "x" + std::to_string(kMinHeight) + " (at most " +
           std::to_string(kMaxSide) +
           " each side), for example 480x800, 480x854, 720x1280 or 1080x1920; the window itself "
           "can have any size and shows the screen scaled";
}

CommandLineResult parseCommandLine(int argc, const char* const* argv) {
    CommandLine cl;
    std::string window, script;
    CLI::App app{"Kalvorin: stack the pieces into a tower that does not fall.", "kalvorin"};
    app.set_version_flag("--version", std::string("kalvorin ") + KALVORIN_VERSION);
    app.footer(
        "In the window: the mouse (or a touch) taps, Escape is the back key, F11 or Alt+Enter\n"
        "toggles fullscreen, and minimising sends the game to the background.\n"
        "KALVORIN_ASSETS names another asset directory.");

    app.add_flag("--headless", cl.platform.headless,
                 "run without a window or sound: runner commands on standard input (or "
                 "--script), one JSON answer per line");
    app.add_option("--window", window,
                   "the logical screen, a portrait WxH of at least 480x800 (default 480x800); "
                   "the window can be resized and shows it scaled with bars")
        ->type_name("WxH")
        ->check(
            [](const std::string& v) {
                int w = 0, h = 0;
                if (!parseSize(v, w, h)) return std::string("takes WxH, for example 720x1280");
                return checkLogicalScreen(w, h);
            },
            "portrait, at least 480x800");
    app.add_option("--dpi", cl.platform.dpi,
                   "the runtime density (default: the density class nearest 160 x width / 480)")
        ->check(CLI::Range(60, 1000));
    app.add_option("--screen-dpi", cl.platform.screenDpi,
                   "the phone screen's DPI (default: 160 x width / 480, whatever the monitor)")
        ->check(CLI::Range(30.0, 2000.0));
    app.add_option("--seed", cl.platform.seed,
                   "the random seed (default: from the time; headless: 1)")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--store", cl.store,
                   "the progress store (default $XDG_DATA_HOME/kalvorin/progress.db, else "
                   "~/.local/share/kalvorin/progress.db)")
        ->type_name("PATH");
    app.add_option("--config", cl.config, "the settings file (see docs/settings.md)")
        ->type_name("PATH");
    app.add_option("--script", script,
                   "with --headless: the file of runner commands (\"-\": standard input)")
        ->type_name("FILE");
    app.add_flag("--fullscreen", cl.platform.fullscreen,
                 "start in a fullscreen window (F11 or Alt+Enter toggles it)");

    CommandLineResult result;
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        result.output = app.help();
        return result;
    } catch (const CLI::CallForVersion& e) {
        result.output = std::string(e.what()) + "\n";
        return result;
    } catch (const CLI::ParseError& e) {
        result.exitCode = 2;
        result.error =
            std::string("kalvorin: ") + e.what() + "\nRun with --help for more information.\n";
        return result;
    }

    // Options that do nothing in the mode given are mistakes the player should hear about.
    auto refuse = [&](const std::string& why) {
        result.exitCode = 2;
        result.error = "kalvorin: " + why + "\n";
        return result;
    };
    if (!script.empty()) {
        if (!cl.platform.headless)
            return refuse("--script needs --headless (the window is played with the mouse)");
        if (const std::string why = checkScript(script); !why.empty()) return refuse(why);
        cl.script = script;
    }
    if (cl.platform.fullscreen && cl.platform.headless)
        return refuse("--fullscreen needs a window; it does nothing with --headless");
    if (!window.empty()) parseSize(window, cl.platform.width, cl.platform.height);
    result.run = std::move(cl);
    return result;
}
