// Drawing a level's frame at 720 x 1280: 45 bitmap-filled, outlined, rotated polygon pieces and a
// few pictures, through the window's stage scale. The frame budget leaves drawing about 4 ms.

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "runtime/assets.h"
#include "runtime/display.h"
#include "runtime/renderer.h"

namespace {

constexpr int kWidth = 720, kHeight = 1280;
constexpr int kStageW = 480, kStageH = 800;

// Pictures of the kind the art uses, written to a private folder.
struct BenchAssets {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("kalvorin-bench-" + std::to_string(getpid()));
    BenchAssets() {
        std::filesystem::create_directories(dir / "pictures");
        write("sky", 480, 800,
              "<defs><linearGradient id='g' x2='0' y2='1'><stop offset='0' stop-color='#7ab'/>"
              "<stop offset='1' stop-color='#fed'/></linearGradient></defs>"
              "<rect width='480' height='800' fill='url(#g)'/>"
              "<circle cx='380' cy='120' r='50' fill='#ffd'/>");
        write("block", 120, 120,
              "<rect x='2' y='2' width='116' height='116' rx='14' fill='#c93' stroke='#420' "
              "stroke-width='4'/><circle cx='40' cy='50' r='12' fill='#fff'/>"
              "<circle cx='80' cy='50' r='12' fill='#fff'/>");
        write("button", 90, 90,
              "<circle cx='45' cy='45' r='42' fill='#3a6' stroke='#fff' stroke-width='5'/>"
              "<path d='M35 25 L65 45 L35 65 Z' fill='#fff'/>");
        rt::setAssetDir(dir.string());
    }
    ~BenchAssets() { std::filesystem::remove_all(dir); }
    void write(const std::string& name, int w, int h, const std::string& body) {
        std::ofstream(dir / "pictures" / (name + ".svg"))
            << "<svg xmlns='http://www.w3.org/2000/svg' width='" << w << "' height='" << h << "'>"
            << body << "</svg>";
    }
};

// A piece texture: the art drawn into a white bitmap, as the level builds them.
rt::BitmapPtr texture(int w, int h) {
    auto bmp = std::make_shared<rt::BitmapData>(w, h);
    rt::Shape art;
    art.beginFill(0xB07030);
    art.drawRoundRect(2, 2, w - 4, h - 4, 10);
    art.endFill();
    art.lineStyle(2, 0x603010);
    art.moveTo(6, h / 2.0);
    art.lineTo(w - 6, h / 2.0);
    bmp->draw(art);
    return bmp;
}

std::shared_ptr<rt::Group> levelScene() {
    auto root = std::make_shared<rt::Group>();
    root->scaleX = root->scaleY = double(kWidth) / kStageW;  // the window's stage scale
    root->addChild(std::make_shared<rt::Image>("sky"));
    const struct { int w, h; } kinds[] = {{100, 99}, {200, 100}, {275, 56}, {36, 36}, {80, 80}};
    for (int i = 0; i < 45; ++i) {
        const auto& k = kinds[i % 5];
        auto tex = texture(k.w, k.h);
        auto piece = std::make_shared<rt::Shape>();
        piece->lineStyle(0, 0x000000);
        piece->beginBitmapFill(tex, rt::Matrix::translation(-k.w / 2.0, -k.h / 2.0), true, true);
        const double hw = k.w / 2.0, hh = k.h / 2.0;
        if (i % 5 == 4) {  // a triangle
            piece->moveTo(hw, hh);
            piece->lineTo(-hw, hh);
            piece->lineTo(0, -hh);
            piece->lineTo(hw, hh);
        } else {
            piece->moveTo(-hw, -hh);
            piece->lineTo(hw, -hh);
            piece->lineTo(hw, hh);
            piece->lineTo(-hw, hh);
            piece->lineTo(-hw, -hh);
        }
        piece->endFill();
        piece->x = 60 + (i * 97) % 360;
        piece->y = 760 - (i / 3) * 45;
        piece->rotation = (i * 37) % 360;
        root->addChild(piece);
    }
    auto block = std::make_shared<rt::Image>("block");
    block->x = 180;
    block->y = 640;
    root->addChild(block);
    for (int i = 0; i < 3; ++i) {
        auto button = std::make_shared<rt::Image>("button");
        button->x = 20 + i * 110;
        button->y = 20;
        root->addChild(button);
    }
    return root;
}

// `tumbling` pieces turn every frame; the others rest, except the hanging one, which slides.
void drawFrames(benchmark::State& state, rt::RenderQuality quality, int tumbling) {
    BenchAssets assets;
    auto scene = levelScene();
    std::vector<rt::DisplayObject*> pieces;
    for (auto& c : scene->children())
        if (dynamic_cast<rt::Shape*>(c.get())) pieces.push_back(c.get());
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    for (auto _ : state) {
        for (int i = 0; i < tumbling; ++i) pieces[size_t(i)]->rotation += 0.7;
        pieces.back()->x = 60 + std::fmod(pieces.back()->x + 1.3, 360);
        cairo_t* cr = cairo_create(surface);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        rt::renderTree(cr, *scene, quality);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
    cairo_surface_destroy(surface);
}

// A level in play: the stack rests, a few pieces are falling.
void BM_LevelFrame(benchmark::State& state) {
    drawFrames(state, rt::RenderQuality::High, 3);
}
void BM_LevelFrameLowQuality(benchmark::State& state) {
    drawFrames(state, rt::RenderQuality::Low, 3);
}
// The worst case: the whole tower collapsing, every piece turning.
void BM_LevelFrameAllTumbling(benchmark::State& state) {
    drawFrames(state, rt::RenderQuality::High, 45);
}

BENCHMARK(BM_LevelFrame)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_LevelFrameLowQuality)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_LevelFrameAllTumbling)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
