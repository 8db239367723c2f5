// The desktop window: shows the stage scaled to fit with bars, turns mouse, touch and keys into
// the stage's input, and runs the clock in whole 60 Hz frames from real time.

#include <SDL.h>
#include <cairo.h>

#include <algorithm>
#include <cstdint>
#include <optional>

#include "runtime/letterbox.h"
#include "runtime/operator_log.h"
#include "runtime/picture.h"
#include "runtime/platform.h"
#include "runtime/sdl_video.h"
#include "runtime/window_keys.h"

namespace rt {

namespace {

// After a stall (a slow disk, a dragged window) the game skips ahead rather than racing through
// many frames at once.
constexpr int kMaxCatchUpFrames = 4;
// A release that lies in a bar: far outside anything on the stage, so it ends a press without a
// click.
constexpr Point kNowhere{-1e9, -1e9};

struct SdlWindow {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    cairo_surface_t* surface = nullptr;
    int pixelW = 0, pixelH = 0;
    SDL_Cursor* arrow = nullptr;
    SDL_Cursor* wait = nullptr;

    ~SdlWindow() {
        if (surface) cairo_surface_destroy(surface);
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        if (arrow) SDL_FreeCursor(arrow);
        if (wait) SDL_FreeCursor(wait);
    }
};

int noDisplay(const std::string& why) {
    tellOperator("no display available (" + why +
                 "); run with --headless to play without a window");
    return 1;
}

// The initial window: the logical size, shrunk to fit the desktop if it is taller.
void initialSize(int stageW, int stageH, int& w, int& h) {
    w = stageW;
    h = stageH;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return;
    const double fit =
        std::min({1.0, 0.95 * usable.w / double(stageW), 0.95 * usable.h / double(stageH)});
    w = std::max(1, int(stageW * fit));
    h = std::max(1, int(stageH * fit));
}

// The app icon art, drawn for the window manager (SDL wants straight, not premultiplied, alpha).
void setWindowIcon(SDL_Window* window) {
    auto picture = Picture::named("appIcon");
    if (!picture || picture->width() <= 0 || picture->height() <= 0) return;
    constexpr int kSide = 128;
    cairo_surface_t* art = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSide, kSide);
    cairo_t* cr = cairo_create(art);
    cairo_scale(cr, kSide / picture->width(), kSide / picture->height());
    picture->draw(cr);
    cairo_destroy(cr);
    cairo_surface_flush(art);
    unsigned char* data = cairo_image_surface_get_data(art);
    const int stride = cairo_image_surface_get_stride(art);
    for (int y = 0; y < kSide; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(data + y * stride);
        for (int x = 0; x < kSide; ++x) {
            const std::uint32_t p = row[x], a = p >> 24;
            if (a == 0 || a == 255) continue;
            auto channel = [&](int shift) { return ((p >> shift & 0xFF) * 255 + a / 2) / a; };
            row[x] = a << 24 | channel(16) << 16 | channel(8) << 8 | channel(0);
        }
    }
    if (SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(data, kSide, kSide, 32, stride,
                                                               SDL_PIXELFORMAT_ARGB8888)) {
        SDL_SetWindowIcon(window, icon);
        SDL_FreeSurface(icon);
    }
    cairo_surface_destroy(art);
}

class WindowLoop {
  public:
    WindowLoop(Platform& p, SdlWindow& w) : p_(p), w_(w) {}

    void run() {
        const double frameSeconds = 1.0 / kFramesPerSecond;
        const double frequency = double(SDL_GetPerformanceFrequency());
        Uint64 last = SDL_GetPerformanceCounter();
        double owed = 0;  // real time not yet run as frames
        bool dirty = true;
        while (running_) {
            // Sleep until the next frame is due; input wakes the loop at once.
            const double untilFrame =
                frameSeconds - owed - double(SDL_GetPerformanceCounter() - last) / frequency;
            SDL_Event e;
            if (SDL_WaitEventTimeout(&e, untilFrame > 0.001 ? int(untilFrame * 1000) : 0)) {
                handle(e);
                while (SDL_PollEvent(&e)) handle(e);
                dirty = true;
            }
            const Uint64 now = SDL_GetPerformanceCounter();
            owed += double(now - last) / frequency;
            last = now;
            int frames = int(owed / frameSeconds);
            if (frames > kMaxCatchUpFrames) {
                frames = kMaxCatchUpFrames;
                owed = 0;
            } else {
                owed -= frames * frameSeconds;
            }
            p_.clock.drainPosted();
            if (frames > 0) {
                p_.clock.runFrames(frames);
                dirty = true;
            }
            if (p_.device->quitRequested()) break;
            updateCursor();
            if (dirty && !minimised_) {
                present();
                dirty = false;
            }
        }
    }

  private:
    // Window pixels per window coordinate (above 1 on HiDPI screens).
    double pixelRatio() const {
        int ww = 0, wh = 0;
        SDL_GetWindowSize(w_.window, &ww, &wh);
        return ww > 0 ? double(w_.pixelW) / ww : 1;
    }
    Letterbox box() const {
        return Letterbox::fit(w_.pixelW, w_.pixelH, p_.stage.width(), p_.stage.height());
    }
    std::optional<Point> fromWindow(double x, double y) const {
        const double r = pixelRatio();
        return box().toStage(x * r, y * r);
    }
    std::optional<Point> fromTouch(float nx, float ny) const {
        return box().toStage(double(nx) * w_.pixelW, double(ny) * w_.pixelH);
    }

    void press(std::optional<Point> p) {
        if (!p) return;
        pressing_ = true;
        p_.clock.dispatch([&] { p_.stage.press(*p); });
    }
    void release(std::optional<Point> p) {
        if (!pressing_) return;
        pressing_ = false;
        const Point at = p.value_or(kNowhere);
        p_.clock.dispatch([&] { p_.stage.release(at); });
    }
    void move(std::optional<Point> p) {
        if (p) p_.clock.dispatch([&] { p_.stage.pointerMove(*p); });
    }
    // A wheel notch scrolls a list by most of a row; "flipped" wheels turn the other way.
    void wheel(const SDL_MouseWheelEvent& w) {
        constexpr double kPxPerNotch = 48;
        int mx = 0, my = 0;
        SDL_GetMouseState(&mx, &my);
        const auto at = fromWindow(mx, my);
        if (!at) return;
        double notches = w.preciseY;
        if (w.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
        const double dy = -notches * kPxPerNotch;
        p_.clock.dispatch([&] { p_.stage.wheel(*at, dy); });
    }
    // Both dispatch their own event and ignore a repeat.
    void background() { p_.sendToBackground(); }
    void foreground() { p_.bringToForeground(); }

    void handle(const SDL_Event& e) {
        switch (e.type) {
            case SDL_QUIT:
                running_ = false;
                break;
            case SDL_APP_WILLENTERBACKGROUND:
                background();
                break;
            case SDL_APP_DIDENTERFOREGROUND:
                foreground();
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                    minimised_ = true;
                    background();
                } else if (e.window.event == SDL_WINDOWEVENT_RESTORED ||
                           e.window.event == SDL_WINDOWEVENT_MAXIMIZED ||
                           e.window.event == SDL_WINDOWEVENT_SHOWN) {
                    minimised_ = false;
                    foreground();
                }
                break;
            case SDL_KEYDOWN:
                if (e.key.repeat) break;
                switch (windowKeyFor(e.key.keysym.sym, e.key.keysym.mod)) {
                    case WindowKey::Back:
                        p_.clock.dispatch([&] { p_.views->backKey(); });
                        break;
                    case WindowKey::ToggleFullscreen:
                        toggleFullscreen();
                        break;
                    case WindowKey::None:
                        break;
                }
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    press(fromWindow(e.button.x, e.button.y));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
                    release(fromWindow(e.button.x, e.button.y));
                break;
            case SDL_MOUSEMOTION:
                if (e.motion.which != SDL_TOUCH_MOUSEID) move(fromWindow(e.motion.x, e.motion.y));
                break;
            case SDL_MOUSEWHEEL:
                if (e.wheel.which != SDL_TOUCH_MOUSEID) wheel(e.wheel);
                break;
            // One finger plays; further fingers are ignored until it lifts.
            case SDL_FINGERDOWN:
                if (!finger_) {
                    finger_ = e.tfinger.fingerId;
                    press(fromTouch(e.tfinger.x, e.tfinger.y));
                }
                break;
            case SDL_FINGERMOTION:
                if (finger_ == e.tfinger.fingerId) move(fromTouch(e.tfinger.x, e.tfinger.y));
                break;
            case SDL_FINGERUP:
                if (finger_ == e.tfinger.fingerId) {
                    finger_.reset();
                    release(fromTouch(e.tfinger.x, e.tfinger.y));
                }
                break;
            default:
                break;
        }
    }

    // Fullscreen on the desktop's own mode: present() letterboxes the stage into whatever size
    // the window has, so the picture stays in proportion with bars.
    void toggleFullscreen() {
        const bool full = SDL_GetWindowFlags(w_.window) & SDL_WINDOW_FULLSCREEN;
        if (SDL_SetWindowFullscreen(w_.window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
            tellOperator(std::string("cannot switch fullscreen: ") + SDL_GetError());
    }

    void updateCursor() {
        const bool busy = p_.device->busy();
        if (busy == busyShown_) return;
        busyShown_ = busy;
        if (SDL_Cursor* c = busy ? w_.wait : w_.arrow) SDL_SetCursor(c);
    }

    // Renders at the window's own pixel size, so the picture is never stretched afterwards.
    void present() {
        int pw = 0, ph = 0;
        if (SDL_GetRendererOutputSize(w_.renderer, &pw, &ph) != 0 || pw <= 0 || ph <= 0) return;
        if (pw != w_.pixelW || ph != w_.pixelH || !w_.texture) {
            if (w_.texture) SDL_DestroyTexture(w_.texture);
            if (w_.surface) cairo_surface_destroy(w_.surface);
            w_.texture = SDL_CreateTexture(w_.renderer, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_STREAMING, pw, ph);
            w_.surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, pw, ph);
            w_.pixelW = pw;
            w_.pixelH = ph;
            if (!w_.texture) return;
        }
        const Letterbox b = box();
        cairo_t* cr = cairo_create(w_.surface);
        // Bars and the stage's own ground are black, as in the headless runner's snapshots.
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        cairo_rectangle(cr, b.left, b.top, b.width, b.height);
        cairo_clip(cr);
        cairo_translate(cr, b.left, b.top);
        cairo_scale(cr, b.scale, b.scale);
        p_.stage.render(cr, RenderPurpose::Animation);
        cairo_destroy(cr);
        cairo_surface_flush(w_.surface);
        SDL_UpdateTexture(w_.texture, nullptr, cairo_image_surface_get_data(w_.surface),
                          cairo_image_surface_get_stride(w_.surface));
        SDL_RenderClear(w_.renderer);
        SDL_RenderCopy(w_.renderer, w_.texture, nullptr, nullptr);
        SDL_RenderPresent(w_.renderer);
    }

    Platform& p_;
    SdlWindow& w_;
    bool running_ = true;
    bool minimised_ = false;
    bool pressing_ = false;
    bool busyShown_ = false;
    std::optional<SDL_FingerID> finger_;
};

}  // namespace

bool windowAvailable(std::string& why) {
    return startSdlVideo(why);
}

int runWindow(Platform& platform) {
    std::string error;
    if (!startSdlVideo(error)) return noDisplay(error);
    int exitCode = 0;
    // Every pixel is drawn by cairo on the CPU, so a GL renderer would only add a copy, and where
    // there is no GPU some 60 MB of software GL. Set as defaults, so SDL_RENDER_DRIVER and
    // SDL_FRAMEBUFFER_ACCELERATION in the environment still choose.
    SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    {
        SdlWindow w;
        int width = 0, height = 0;
        initialSize(platform.stage.width(), platform.stage.height(), width, height);
        const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                             (platform.options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        w.window = SDL_CreateWindow("Kalvorin", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                    width, height, flags);
        if (w.window) {
            SDL_SetWindowMinimumSize(w.window, 120, 200);
            setWindowIcon(w.window);
            w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_PRESENTVSYNC);
            if (!w.renderer) w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE);
        }
        if (!w.window || !w.renderer) {
            exitCode = noDisplay(SDL_GetError());
        } else {
            w.arrow = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
            w.wait = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_WAIT);
            WindowLoop(platform, w).run();
        }
    }
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return exitCode;
}

}  // namespace rt
