#include "app/command_line.h"

#include <charconv>

const char* const kUsage =
    "usage: kalvorin [--headless] [--window WxH] [--dpi N] [--screen-dpi N] [--store PATH]\n"
    "                [--config PATH] [--seed N] [--script FILE]\n";

namespace {
template <class T>
bool number(const std::string& s, T& out) {
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && p == end;
}
}  // namespace

std::optional<CommandLine> parseCommandLine(int argc, char** argv, std::string& error) {
    CommandLine cl;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = a + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            cl.platform.headless = true;
        } else if (a == "--help" || a == "-h") {
            cl.help = true;
        } else if (a == "--window") {
            if (!value(v)) return std::nullopt;
            const auto x = v.find('x');
            int w = 0, h = 0;
            if (x == std::string::npos || !number(v.substr(0, x), w) ||
                !number(v.substr(x + 1), h) || w < 160 || h < 160 || w > 8192 || h > 8192) {
                error = "--window takes WxH, for example 480x800 (160 to 8192 each)";
                return std::nullopt;
            }
            cl.platform.width = w;
            cl.platform.height = h;
        } else if (a == "--dpi") {
            int d = 0;
            if (!value(v)) return std::nullopt;
            if (!number(v, d) || d < 60 || d > 1000) {
                error = "--dpi takes a density from 60 to 1000";
                return std::nullopt;
            }
            cl.platform.dpi = d;
        } else if (a == "--screen-dpi") {
            double d = 0;
            if (!value(v)) return std::nullopt;
            if (!number(v, d) || !(d >= 30 && d <= 2000)) {
                error = "--screen-dpi takes a DPI from 30 to 2000";
                return std::nullopt;
            }
            cl.platform.screenDpi = d;
        } else if (a == "--seed") {
            std::uint64_t s = 0;
            if (!value(v)) return std::nullopt;
            if (!number(v, s)) {
                error = "--seed takes a whole number";
                return std::nullopt;
            }
            cl.platform.seed = s;
        } else if (a == "--store") {
            if (!value(v)) return std::nullopt;
            cl.store = v;
        } else if (a == "--config") {
            if (!value(v)) return std::nullopt;
            cl.config = v;
        } else if (a == "--script") {
            if (!value(v)) return std::nullopt;
            cl.script = v;
        } else {
            error = "unknown option " + a;
            return std::nullopt;
        }
    }
    return cl;
}
