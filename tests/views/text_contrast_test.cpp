// Every text the game shows can be read: on each screen, each visible label's colour, and each
// text drawn inside a picture, stands out from what lies behind its letters by a contrast of at
// least 4.5:1 (relative luminance, as the web's accessibility guidelines count it). What lies
// behind is taken from a runner snapshot of the screen with its labels hidden (and, for a
// picture's text, the picture drawn without it), at the pixels the letters cover. A text drawn
// with a thick outline of its own (the grid's level numbers) stands out from its outline, and
// the outline, its edge, from the picture around it.

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "levels/LevelView.h"
#include "runtime/assets.h"
#include "runtime/dialog.h"
#include "runtime/picture.h"
#include "runtime/renderer.h"
#include "runtime/scratch_dir.h"
#include "runtime/stage.h"
#include "runtime/store/store.h"
#include "runtime/view_stack.h"
#include "support/fake_social.h"
#include "support/game_fixture.h"
#include "support/local_score_server.h"
#include "views/grid_game.h"

namespace {

constexpr double kLeastContrast = 4.5;
// A few pixels of a letter may cross a speck of the art; the letter still reads. The measure is
// the contrast that all but this share of the letters' pixels reach.
constexpr double kSpeckShare = 0.02;

double channelLight(double c) {
    c /= 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(double r, double g, double b) {
    return 0.2126 * channelLight(r) + 0.7152 * channelLight(g) + 0.0722 * channelLight(b);
}

double luminanceOf(std::uint32_t rgb) {
    return luminance((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

double contrast(double l1, double l2) {
    return (std::max(l1, l2) + 0.05) / (std::min(l1, l2) + 0.05);
}

struct Surface {
    cairo_surface_t* s;
    explicit Surface(cairo_surface_t* surface) : s(surface) { cairo_surface_flush(s); }
    Surface(Surface&& other) noexcept : s(std::exchange(other.s, nullptr)) {}
    ~Surface() {
        if (s) cairo_surface_destroy(s);
    }
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    int width() const { return cairo_image_surface_get_width(s); }
    int height() const { return cairo_image_surface_get_height(s); }
    std::uint32_t at(int x, int y) const {
        const unsigned char* d = cairo_image_surface_get_data(s);
        return *reinterpret_cast<const std::uint32_t*>(d + y * cairo_image_surface_get_stride(s) +
                                                       x * 4);
    }
};

double alphaOnStage(const rt::DisplayObject& o) {
    double a = 1;
    for (const rt::DisplayObject* p = &o; p; p = p->parent()) a *= p->alpha;
    return a;
}

struct Measured {
    std::string text;
    double contrast;
};

// ---- Texts drawn inside pictures ----

struct PictureText {
    size_t begin = 0, end = 0;  // the element in the picture's file
    std::string tag;            // its opening tag
    std::string content;
};

std::string attribute(const std::string& tag, const std::string& name) {
    const std::regex re("\\s" + name + "=\"([^\"]*)\"");
    std::smatch m;
    return std::regex_search(tag, m, re) ? m[1].str() : std::string();
}

bool plainColour(const std::string& value, std::uint32_t& rgb) {
    if (!std::regex_match(value, std::regex("#[0-9A-Fa-f]{6}"))) return false;
    rgb = std::uint32_t(std::stoul(value.substr(1), nullptr, 16));
    return true;
}

std::vector<PictureText> textsIn(const std::string& svg) {
    std::vector<PictureText> out;
    const std::regex re("<text\\b[^>]*?(/>|>([\\s\\S]*?)</text>)");
    for (auto it = std::sregex_iterator(svg.begin(), svg.end(), re); it != std::sregex_iterator();
         ++it) {
        const std::smatch& m = *it;
        const std::string whole = m[0].str();
        out.push_back({size_t(m.position(0)), size_t(m.position(0) + m.length(0)),
                       whole.substr(0, whole.find('>') + 1), m[2].str()});
    }
    return out;
}

std::string fileText(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The picture's file without one of its texts, or with nothing drawn but that text's fill.
std::string withoutText(const std::string& svg, const PictureText& t) {
    return svg.substr(0, t.begin) + svg.substr(t.end);
}
std::string onlyTextPart(const std::string& svg, const PictureText& t, const char* dropped,
                         const char* added) {
    std::string element =
        std::regex_replace(svg.substr(t.begin, t.end - t.begin), std::regex(dropped), "");
    element.insert(5, std::string(" visibility=\"visible\"") + added);
    std::string rest = svg.substr(0, t.begin) + element + svg.substr(t.end);
    rest.insert(rest.find("<svg") + 4, " visibility=\"hidden\"");
    return rest;
}
std::string onlyTextFill(const std::string& svg, const PictureText& t) {
    return onlyTextPart(svg, t, "\\sstroke(-[a-z]+)?=\"[^\"]*\"", "");
}
std::string onlyTextStroke(const std::string& svg, const PictureText& t) {
    return onlyTextPart(svg, t, "\\sfill=\"[^\"]*\"", " fill=\"none\"");
}

std::string writeFile(const ScratchDir& dir, const std::string& text) {
    static int made = 0;
    const std::string path = (dir / ("variant" + std::to_string(++made) + ".svg")).string();
    std::ofstream(path) << text;
    return path;
}

// Draws a picture file into the image's box on the stage.
void drawIntoImageBox(cairo_t* cr, const rt::Image& image, const rt::Picture& picture) {
    const rt::Matrix m = image.globalMatrix();
    cairo_matrix_t cm;
    cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.tx, m.ty);
    cairo_set_matrix(cr, &cm);
    const rt::Rect box = image.contentBounds();
    cairo_scale(cr, box.w / picture.width(), box.h / picture.height());
    picture.draw(cr);
}

// The contrast that all but a speck of the letters' pixels reach: the letters' colour (mixed with
// what lies behind when drawn see-through) against the pixels behind them. 0: no letter on screen.
double lettersContrast(const Surface& letters, const Surface& behind, std::uint32_t colour,
                       double alpha) {
    const double tr = (colour >> 16) & 0xFF, tg = (colour >> 8) & 0xFF, tb = colour & 0xFF;
    std::vector<double> ratios;
    for (int y = 0; y < behind.height(); ++y)
        for (int x = 0; x < behind.width(); ++x) {
            if ((letters.at(x, y) >> 24) < 128) continue;
            const std::uint32_t p = behind.at(x, y);
            const double br = (p >> 16) & 0xFF, bg = (p >> 8) & 0xFF, bb = p & 0xFF;
            const double text =
                luminance(alpha * tr + (1 - alpha) * br, alpha * tg + (1 - alpha) * bg,
                          alpha * tb + (1 - alpha) * bb);
            ratios.push_back(contrast(text, luminance(br, bg, bb)));
        }
    if (ratios.empty()) return 0;
    std::sort(ratios.begin(), ratios.end());
    return ratios[size_t(kSpeckShare * double(ratios.size()))];
}

class TextMeasure {
  public:
    TextMeasure(Game& g, const ScratchDir& dir) : g_(g), dir_(dir) {}

    // Every text of the screen: its labels, then the texts drawn inside its pictures.
    std::vector<Measured> measure() {
        rt::Stage& stage = g_.platform->stage;
        std::vector<rt::Label*> labels;
        std::vector<rt::Image*> pictures;
        rt::forEachObject(stage.root(), [&](rt::DisplayObject& o) {
            if (!o.visibleOnStage() || alphaOnStage(o) <= 0) return;
            if (auto* label = dynamic_cast<rt::Label*>(&o); label && !label->text.empty())
                labels.push_back(label);
            // A picture drawn see-through is a locked control (the grid's locked tiles): it
            // tells that it cannot be used and is not meant to be read.
            if (auto* image = dynamic_cast<rt::Image*>(&o);
                image && !image->picture().empty() && alphaOnStage(o) == 1)
                pictures.push_back(image);
        });
        for (rt::Label* l : labels) l->visible = false;
        std::vector<Measured> out;
        const Surface behind = snapshot();
        for (const rt::Label* label : labels) {
            const double c = lettersContrast(labelLetters(*label, behind), behind, label->color,
                                             alphaOnStage(*label));
            if (c > 0) out.push_back({label->text, c});
        }
        for (rt::Image* image : pictures) measurePicture(*image, out);
        for (rt::Label* l : labels) l->visible = true;
        return out;
    }

  private:
    Surface snapshot() {
        const std::string file = (dir_ / "behind.png").string();
        g_.ok("snapshot " + file);
        return Surface(cairo_image_surface_create_from_png(file.c_str()));
    }

    // Where the label's letters lie on the stage: their fill alone, drawn through the label's
    // place on the stage onto a clear canvas.
    static Surface labelLetters(const rt::Label& label, const Surface& like) {
        Surface mask(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, like.width(), like.height()));
        cairo_t* cr = cairo_create(mask.s);
        const rt::Matrix m = label.globalMatrix();
        cairo_matrix_t cm;
        cairo_matrix_init(&cm, m.a, m.b, m.c, m.d, m.tx, m.ty);
        cairo_set_matrix(cr, &cm);
        rt::RenderContext ctx(cr, rt::RenderQuality::High);
        // The outline is the text's own edge, not what lies behind it: measure the fill.
        auto& editable = const_cast<rt::Label&>(label);
        const bool outline = label.outline;
        editable.outline = false;
        label.render(ctx);
        editable.outline = outline;
        cairo_destroy(cr);
        cairo_surface_flush(mask.s);
        return mask;
    }

    void measurePicture(rt::Image& image, std::vector<Measured>& out) {
        const std::string name = image.picture();
        const std::string svg = fileText(rt::picturePath(name));
        for (const PictureText& t : textsIn(svg)) {
            std::uint32_t fill = 0, stroke = 0;
            // A fill that is no plain colour is a logotype's lettering; a see-through copy is
            // a text's shadow.
            if (!plainColour(attribute(t.tag, "fill"), fill)) continue;
            const std::string opacity = attribute(t.tag, "opacity");
            if (!opacity.empty() && std::stod(opacity) < 1) continue;
            const std::string shown = name + ": " + t.content;
            // Letters in a thick outline of their own stand on that outline, and the outline,
            // their edge, on the art around it.
            const std::string strokeWidth = attribute(t.tag, "stroke-width");
            if (plainColour(attribute(t.tag, "stroke"), stroke) && !strokeWidth.empty() &&
                std::stod(strokeWidth) >= 0.12 * std::stod(attribute(t.tag, "font-size"))) {
                out.push_back(
                    {shown + " on its outline", contrast(luminanceOf(fill), luminanceOf(stroke))});
                // Under a callout the picture is not what is read.
                if (!uncovered(image, t)) continue;
                const double edge =
                    lettersContrast(outline(image, svg, t), behindText(image, svg, t), stroke, 1);
                if (edge > 0) out.push_back({shown + ": its outline on the picture", edge});
                continue;
            }
            const double c =
                lettersContrast(letters(image, svg, t), behindText(image, svg, t), fill, 1);
            if (c > 0) out.push_back({shown, c});
        }
    }

    // The screen with the picture drawn without that text.
    Surface behindText(rt::Image& image, const std::string& svg, const PictureText& t) {
        const std::string name = image.picture();
        const rt::Rect box = image.contentBounds();
        const auto without = rt::Picture::fromFile(writeFile(dir_, withoutText(svg, t)));
        // Twice the screen's pixels: the picture is drawn as sharp as the game draws it.
        auto bitmap = std::make_shared<rt::BitmapData>(int(std::ceil(box.w * 2)),
                                                       int(std::ceil(box.h * 2)), true, 0);
        cairo_t* cr = cairo_create(static_cast<cairo_surface_t*>(bitmap->surface()));
        cairo_scale(cr, bitmap->width() / without->width(), bitmap->height() / without->height());
        without->draw(cr);
        cairo_destroy(cr);
        image.setBitmap(bitmap);
        image.setSize(box.w, box.h);
        Surface behind = snapshot();
        image.setPicture(name);
        return behind;
    }

    // Whether the picture is what shows at the text's anchor, from its baseline to the top of
    // its letters.
    bool uncovered(const rt::Image& image, const PictureText& t) {
        const rt::Rect box = image.contentBounds();
        const double scale = box.w / rt::Picture::named(image.picture())->width();
        const double x = std::stod(attribute(t.tag, "x")), y = std::stod(attribute(t.tag, "y"));
        const double size = std::stod(attribute(t.tag, "font-size"));
        for (const double up : {0.0, 0.35, 0.7}) {
            const rt::DisplayObject* top = g_.platform->stage.topmostAt(
                image.localToGlobal({box.x + x * scale, box.y + (y - up * size) * scale}));
            while (top && top != &image) top = top->parent();
            if (!top) return false;
        }
        return true;
    }

    // Where the text's outline shows: its stroke, less the letters' fill painted over it.
    Surface outline(const rt::Image& image, const std::string& svg, const PictureText& t) {
        Surface mask = drawnIntoImageBox(image, onlyTextStroke(svg, t));
        const Surface fill = letters(image, svg, t);
        cairo_t* cr = cairo_create(mask.s);
        cairo_set_source_surface(cr, fill.s, 0, 0);
        cairo_set_operator(cr, CAIRO_OPERATOR_DEST_OUT);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(mask.s);
        return mask;
    }

    Surface letters(const rt::Image& image, const std::string& svg, const PictureText& t) {
        return drawnIntoImageBox(image, onlyTextFill(svg, t));
    }

    Surface drawnIntoImageBox(const rt::Image& image, const std::string& variant) {
        const rt::Stage& stage = g_.platform->stage;
        Surface mask(
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, stage.width(), stage.height()));
        cairo_t* cr = cairo_create(mask.s);
        drawIntoImageBox(cr, image, *rt::Picture::fromFile(writeFile(dir_, variant)));
        cairo_destroy(cr);
        cairo_surface_flush(mask.s);
        return mask;
    }

    Game& g_;
    const ScratchDir& dir_;
};

// Fails for every label of the screen below the least contrast, naming it and its figure.
void expectReadable(Game& g, const ScratchDir& dir, const std::string& screen,
                    size_t expectedLabels) {
    SCOPED_TRACE(screen);
    const std::vector<Measured> measured = TextMeasure(g, dir).measure();
    EXPECT_GE(measured.size(), expectedLabels) << "labels shown on " << screen;
    for (const Measured& m : measured)
        EXPECT_GE(m.contrast, kLeastContrast) << '"' << m.text << '"' << " on " << screen;
}

void waitForView(Game& g, const std::string& view) {
    for (int i = 0; i < 300 && (g.topView() != view || g.platform->views->inTransition()); ++i)
        g.frames(1);
    ASSERT_EQ(g.topView(), view);
    g.waitMs(300);  // the screen's own set-up after its slide
}

TEST(TextContrast, MenusCalloutAndDialogs) {
    ScratchDir dir;
    FakeSocial social;
    GameOptions o;
    o.social = &social;
    Game g(o);
    g.frames(1);
    expectReadable(g, dir, "splash", 1);
    g.frames(40);
    g.store->set("punkteFuerLevel3", 70.0);
    expectReadable(g, dir, "home", 0);

    // The rating prompt's dialog and the login dialog, over the home screen.
    g.rating->setDebugMode(true);
    g.rating->countSignificantEvent();
    g.rating->setDebugMode(false);
    ASSERT_TRUE(g.rating->prompting());
    expectReadable(g, dir, "rating dialog", 5);
    g.ok("tap dialogButton3");
    {
        auto login = std::make_shared<rt::Dialog>(
            g.platform->stage, "Log in to Facebook",
            "Open https://www.facebook.com/device in your browser and enter the code\n\nABCD-1234",
            std::vector<std::string>{"cancel"}, "loginButton");
        login->show();
        expectReadable(g, dir, "login dialog", 3);
        login->close();
    }

    // Every tile open, with none to three stars.
    for (int n = 1; n <= 40; ++n) {
        g.store->set("Lvl" + std::to_string(n), "1");
        g.store->set("punktelvl" + std::to_string(n), double(n % 4));
    }
    g.ok("tap myImage");
    waitForView(g, "chooseLevel");
    expectReadable(g, dir, "level grid", 1 + 40);
    g.ok("tap calloutB");
    expectReadable(g, dir, "settings callout", 0);
    g.ok("key back");
    g.waitMs(600);

    g.platform->clock.dispatch([&] { g.platform->views->pushView("trophies"); });
    waitForView(g, "trophies");
    expectReadable(g, dir, "trophies", 5);
    g.ok("tap shareBtn");
    expectReadable(g, dir, "trophies' share callout", 5);
    g.ok("key back");
    g.waitMs(600);

    // Every trophy won: the lit badges.
    for (const char* counter : {"winner", "loser", "toucher", "slowest", "fastest"})
        g.store->set(counter, 5000.0);
    g.platform->clock.dispatch([&] { g.platform->views->pushView("trophies"); });
    waitForView(g, "trophies");
    expectReadable(g, dir, "trophies won", 5);
}

TEST(TextContrast, LevelPagesPanelsAndResults) {
    ScratchDir dir;
    Game g;
    g.frames(40);
    g.ok("level 1");
    g.frames(20);
    expectReadable(g, dir, "first instruction page", 0);
    g.ok("tap img22");
    expectReadable(g, dir, "second instruction page", 0);
    g.replay("scenarios/level01_win.txt");
    expectReadable(g, dir, "record win panel", 1);

    // A win below the record shows the other panel.
    g.store->set("punkteFuerLevel1", 100000.0);
    g.replay("scenarios/level01_win.txt");
    expectReadable(g, dir, "plain win panel", 1);

    g.replay("scenarios/level02_loss.txt");
    expectReadable(g, dir, "loss panel", 0);

    // The last level's finish overlay, as its win shows it.
    g.ok("level 40");
    g.waitMs(600);
    auto* level = dynamic_cast<kalvorin::LevelView*>(g.platform->views->activeView());
    ASSERT_NE(level, nullptr);
    g.platform->clock.dispatch([&] { level->showFinishOverlay(); });
    expectReadable(g, dir, "finish overlay", 3);
}

// The friends' screen with a list of three friends and the player's own name and points.
TEST(TextContrast, FriendsScreen) {
    ScratchDir dir;
    LocalScoreServer server;
    FakeSocial social;
    GridGame grid({num("punkteFuerLevel3", 70), num("punkteFuerLevel9", 30)}, &social);
    social.clock = &grid.game->platform->clock;
    grid.game->settings->loadText("score_server = " + server.base(), "test",
                                  grid.game->diagnostics);
    for (const auto& [id, name, points] :
         std::vector<std::tuple<std::string, std::string, std::string>>{
             {"1", "Ann", "30"}, {"2", "Bo", "50"}, {"3", "Cy", "10"}})
        ASSERT_EQ(server.upload(id, name, points), 200);
    // No friend yet (the screen says so), then three.
    for (const std::vector<std::string>& ids :
         {std::vector<std::string>{}, std::vector<std::string>{"1", "2", "3"}}) {
        social.calls.clear();
        grid.game->platform->clock.dispatch(
            [&] { grid.game->platform->views->pushView("fbHighscore", ids); });
        grid.game->waitMs(600);
        const auto called = [&] {
            return std::find(social.calls.begin(), social.calls.end(), "me") != social.calls.end();
        };
        ASSERT_TRUE(pumpUntil([&] { grid.game->frames(1); }, called));
        rt::SocialProfile me{"42", "Mia", "mia@test", "female", {{"locale", "de_DE"}}};
        social.answer({"me", {me}});
        grid.game->frames(2);
        ASSERT_EQ(grid.game->state()["friends"]["myName"].str(), "Mia");
        expectReadable(*grid.game, dir, "friends' screen with " + std::to_string(ids.size()),
                       ids.empty() ? 3 : 2 + 3 * 2);
        grid.game->platform->clock.dispatch([&] { grid.game->platform->views->popView(); });
        grid.game->waitMs(600);
    }
}

}  // namespace
