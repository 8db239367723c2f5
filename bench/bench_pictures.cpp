// Friends' pictures are decoded on an HTTP worker: what one costs there, and what a hostile file
// that claims 16000 x 16000 pixels costs before it is refused (its header only).
#include <benchmark/benchmark.h>
#include <cairo.h>
#include <turbojpeg.h>

#include <string>
#include <vector>

#include "runtime/http/picture_loader.h"

namespace {

// Cairo may hand over the file in several pieces, so each is appended to the string behind
// closure. The explicit length keeps zero bytes, which are common in a PNG.
cairo_status_t appendTo(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

std::string png(int side) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.2, 0.5, 0.8);
    cairo_paint(cr);
    cairo_destroy(cr);
    std::string bytes;
    cairo_surface_write_to_png_stream(surface, appendTo, &bytes);
    cairo_surface_destroy(surface);
    return bytes;
}

// Bytes step by 7 and wrap at 256 (0, 7, ... 252, 3), so the picture has detail to encode, unlike
// the flat colour in png(). The size is computed in size_t from the first factor on.
std::string jpeg(int side) {
    std::vector<unsigned char> pixels(std::size_t(side) * side * 3);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<unsigned char>(i * 7);
    tjhandle compressor = tjInitCompress();
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // The 0 after the width means rows without padding. With out null, TurboJPEG allocates the
    // buffer itself, so the bytes are copied before tjFree releases it.
    tjCompress2(compressor, pixels.data(), side, 0, side, TJPF_RGB, &out, &size, TJSAMP_420, 85, 0);
    std::string bytes(reinterpret_cast<const char*>(out), size);
    tjFree(out);
    tjDestroy(compressor);
    return bytes;
}

void BM_DecodePng(benchmark::State& state) {
    // Encoding happens once, before the loop, so only decodePicture is timed.
    const std::string bytes = png(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(rt::decodePicture(bytes));
}
BENCHMARK(BM_DecodePng)->Arg(100)->Arg(2048)->Unit(benchmark::kMillisecond);

void BM_DecodeJpeg(benchmark::State& state) {
    const std::string bytes = jpeg(int(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(rt::decodePicture(bytes));
}
BENCHMARK(BM_DecodeJpeg)->Arg(100)->Arg(2048)->Unit(benchmark::kMillisecond);

void BM_RefuseHugePngHeader(benchmark::State& state) {
    std::string bytes = png(2);
    // A PNG starts with an 8-byte signature, then the first chunk's 4-byte length and 4-byte type,
    // which puts the width at byte 16 and the height at 20.
    for (int at : {16, 20}) {  // width and height: 16000 each, big-endian
        bytes[at] = 0;
        bytes[at + 1] = 0;
        // 16000 = 62 * 256 + 128, so the four bytes become 0, 0, 62, 128.
        bytes[at + 2] = char(16000 >> 8);
        bytes[at + 3] = char(16000 & 0xFF);
    }
    for (auto _ : state) benchmark::DoNotOptimize(rt::decodePicture(bytes));
}
BENCHMARK(BM_RefuseHugePngHeader);

}  // namespace

BENCHMARK_MAIN();
