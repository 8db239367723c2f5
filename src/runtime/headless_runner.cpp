/*
 * Turns lines of text into actions on the platform and gives one JSON answer for each command. The
 * run loop passes each line to execute, which cuts comments, splits the rest into words and picks
 * a branch by command name and argument count. Taps, pointer moves, the back key and level opening
 * go through the clock's dispatch, while the query commands read the platform directly. Failures
 * are built by error, whose flag stays set and decides the exit code.
 */
#include "runtime/headless_runner.h"

#include <cairo.h>

#include <charconv>
#include <cmath>
#include <istream>
#include <limits>
#include <ostream>
#include <sstream>
#include <string_view>
#include <vector>

#include "runtime/renderer.h"
#include "runtime/social.h"

namespace rt {

namespace {

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

// The whole word must be a number, so "12px" fails although its first digits parse. from_chars
// also accepts "inf" and "nan", which the isfinite test turns away.
bool parseNumber(const std::string& s, double& out) {
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && ptr == end && std::isfinite(out);
}

bool parseCoordinate(const std::string& s, double& out) {
    return parseNumber(s, out) && std::fabs(out) <= kRunnerMaxCoordinate;
}

// Whole numbers as the limits are written: "3600000", not "3.6e+06".
std::string numberText(double n) {
    return std::to_string(static_cast<long long>(n));
}

// An overflowing number fails too, and then `out` is left unset, so callers must test the result
// before they read it.
bool parseInt(const std::string& s, long long& out) {
    const char* end = s.data() + s.size();
    auto [ptr, ec] = std::from_chars(s.data(), end, out);
    return ec == std::errc() && ptr == end;
}

std::string ok() {
    return R"({"ok":true})";
}

// An object counts as inside itself. A null `inner` gives false, which tapControl relies on when
// nothing was hit.
bool isInside(const DisplayObject* inner, const DisplayObject* outer) {
    for (const DisplayObject* o = inner; o; o = o->parent())
        if (o == outer) return true;
    return false;
}

void describeControl(JsonWriter& j, const DisplayObject& o) {
    const Rect b = o.stageBounds();
    j.beginObject()
        .field("id", o.id)
        .field("visible", o.visibleOnStage())
        .field("x", b.x)
        .field("y", b.y)
        .field("w", b.w)
        .field("h", b.h)
        .endObject();
}

}  // namespace

HeadlessRunner::HeadlessRunner(Platform& platform, RunnerHooks hooks)
    : p_(platform), hooks_(std::move(hooks)) {}

int HeadlessRunner::run(std::istream& in, std::ostream& out) {
    bool firstLine = true;
    // quit_ is tested before getline, so no line after `quit` is taken from the stream.
    for (std::string line; !quit_ && std::getline(in, line);) {
        // Editors on some systems begin a UTF-8 file with a byte-order mark.
        constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
        // Left in place, the mark would stick to the first word and make that command unknown.
        if (firstLine && line.starts_with(kByteOrderMark)) line.erase(0, kByteOrderMark.size());
        firstLine = false;
        const std::string answer = execute(line);
        // The flush lets a program on the other end of a pipe read this answer before it sends its
        // next command.
        if (!answer.empty()) out << answer << '\n' << std::flush;
        // Tested after the write, so the command that led to the quit request still gets its
        // answer.
        if (p_.device->quitRequested()) break;
    }
    return hadError_ ? 2 : 0;
}

std::string HeadlessRunner::error(const std::string& message) {
    hadError_ = true;
    JsonWriter j;
    j.beginObject().field("error", message).endObject();
    return j.str();
}

std::string HeadlessRunner::execute(const std::string& rawLine) {
    // Without a '#', find returns npos and substr keeps the whole line. The cut applies anywhere,
    // so an id or a path cannot contain '#'.
    std::string line = rawLine.substr(0, rawLine.find('#'));
    const auto w = words(line);
    if (w.empty()) return {};
    const std::string& cmd = w[0];
    const size_t argc = w.size() - 1;
    Clock& clock = p_.clock;

    // Every branch tests the argument count as well, so a bare "frames" falls through to the
    // unknown command error at the end.
    if (cmd == "frames" && argc == 1) {
        long long n;
        if (!parseInt(w[1], n) || n < 0 || n > kRunnerMaxFrames) {
            return error("frames takes a count from 0 to " + std::to_string(kRunnerMaxFrames));
        }
        // The range check above keeps n within 0 to 1,000,000, so the cast to int loses nothing.
        clock.runFrames(int(n));
        return ok();
    }
    if (cmd == "wait" && argc == 1) {
        double ms;
        if (!parseNumber(w[1], ms) || ms < 0 || ms > kRunnerMaxWaitMs) {
            return error("wait takes milliseconds from 0 to " + numberText(kRunnerMaxWaitMs));
        }
        clock.advanceMs(ms);
        return ok();
    }
    if (cmd == "tap" && argc == 1) return tapControl(w[1]);
    if ((cmd == "tap" || cmd == "pointer") && argc == 2) {
        double x, y;
        if (!parseCoordinate(w[1], x) || !parseCoordinate(w[2], y)) {
            return error(cmd + " takes X Y, each from -" + numberText(kRunnerMaxCoordinate) +
                         " to " + numberText(kRunnerMaxCoordinate));
        }
        if (cmd == "tap") return tapPoint({x, y});
        clock.dispatch([&] { p_.stage.pointerMove({x, y}); });
        return ok();
    }
    if (cmd == "key" && argc == 1 && w[1] == "back") {
        clock.dispatch([&] { p_.views->backKey(); });
        return ok();
    }
    if (cmd == "background" && argc == 0) {
        p_.sendToBackground();
        return ok();
    }
    if (cmd == "foreground" && argc == 0) {
        p_.bringToForeground();
        return ok();
    }
    if (cmd == "snapshot" && argc == 1) return snapshot(w[1]);
    if (cmd == "state" && argc == 0) return state();
    if (cmd == "store" && argc == 0) {
        JsonWriter j;
        j.beginObject().key("store").beginObject();
        // Without this hook the answer is still well formed, with an empty "store" object.
        if (hooks_.describeStore) hooks_.describeStore(j);
        j.endObject().endObject();
        return j.str();
    }
    if (cmd == "sounds" && argc == 0) {
        JsonWriter j;
        j.beginObject().key("sounds").beginArray();
        for (auto& e : p_.sound->takeLog())
            j.beginObject()
                .field(e.kind == SoundEvent::Started ? "started" : "stopped", e.name)
                .endObject();
        j.endArray().endObject();
        return j.str();
    }
    if (cmd == "social" && argc == 0) return social();
    if (cmd == "level" && argc == 1) {
        long long n;
        if (!parseInt(w[1], n)) return error("level takes a number");
        // A number past what a level number can hold is no level either (it must not wrap).
        if (n < 1 || n > std::numeric_limits<int>::max()) return error("no level " + w[1]);
        bool opened = false;
        // The hook is tested first because calling an empty std::function throws. A missing hook
        // and a refused number both leave `opened` false and give the same error.
        clock.dispatch([&] { opened = hooks_.openLevel && hooks_.openLevel(int(n)); });
        if (!opened) return error("no level " + w[1]);
        return ok();
    }
    if (cmd == "quit" && argc == 0) {
        quit_ = true;
        return ok();
    }
    return error("unknown command: " + line);
}

// Taps the middle of the control's stage box: x 10 and width 40 give 30. The tap is sent only if
// the topmost object there belongs to the control.
std::string HeadlessRunner::tapControl(const std::string& id) {
    DisplayObject* control = p_.stage.findControl(id);
    if (!control) return error("no visible control '" + id + "'");
    const Rect b = control->stageBounds();
    const Point centre{b.x + b.w / 2, b.y + b.h / 2};
    if (p_.stage.inputBlocked) return error("input blocked during a view transition");
    DisplayObject* hit = p_.stage.topmostAt(centre);
    // The hit may be a descendant, such as a label on a button, because its click bubbles up to
    // the control.
    if (!isInside(hit, control)) {
        const std::string by = hit ? (hit->id.empty() ? "an unnamed object" : "'" + hit->id + "'")
                                   : "nothing (it takes no taps)";
        return error("control '" + id + "' is covered by " + by);
    }
    p_.clock.dispatch([&] { p_.stage.tap(centre); });
    return ok();
}

std::string HeadlessRunner::tapPoint(Point pt) {
    if (p_.stage.inputBlocked) return error("input blocked during a view transition");
    // Set inside the dispatched call and read straight after, so this needs dispatch to run the
    // call before it returns.
    bool took = false;
    p_.clock.dispatch([&] { took = p_.stage.tap(pt); });
    if (!took) return error("the tap found nothing");
    return ok();
}

std::string HeadlessRunner::state() {
    JsonWriter j;
    j.beginObject();
    j.key("views").beginArray();
    for (const View* v : p_.views->views()) j.value(v->viewName());
    j.endArray();
    j.field("time_ms", p_.clock.nowMs());
    j.field("transition", p_.views->inTransition());
    j.key("controls").beginArray();
    View* top = p_.views->activeView();
    // Having an id is the only filter here; visibility is reported as a field.
    auto list = [&](DisplayObject& layerRoot) {
        forEachObject(layerRoot, [&](DisplayObject& o) {
            if (!o.id.empty()) describeControl(j, o);
        });
    };
    // Controls come from the active view alone, plus the two layers below; other views appear only
    // by name.
    if (top) list(*top);
    list(p_.stage.calloutLayer());
    list(p_.stage.overlayLayer());
    j.endArray();
    // The view writes into the outermost object, so its keys must differ from those written above.
    if (top) top->describeState(j);
    j.endObject();
    return j.str();
}

std::string HeadlessRunner::social() {
    JsonWriter j;
    j.beginObject().key("social").beginObject();
    if (p_.ctx.social) p_.ctx.social->describeState(j);
    j.key("opened").beginArray();
    for (const std::string& url : p_.device->takeOpenedUrls()) j.value(url);
    j.endArray().endObject().endObject();
    return j.str();
}

std::string HeadlessRunner::snapshot(const std::string& path) {
    cairo_surface_t* surface =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, p_.stage.width(), p_.stage.height());
    cairo_t* cr = cairo_create(surface);
    // A new ARGB32 surface is fully transparent; painting it black first makes areas the stage
    // leaves undrawn opaque black.
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    p_.stage.render(cr);
    cairo_destroy(cr);
    const bool written = writePng(surface, path);
    // The surface is released before the result is tested, so a failed write does not leak it.
    cairo_surface_destroy(surface);
    if (!written) return error("cannot write " + path);
    return ok();
}

}  // namespace rt
