// Friends' pictures: PNG and JPEG decoded, a picture that claims a huge size refused from its
// header alone, the decoding done on the worker thread and the bitmap delivered through the clock.

#include "runtime/http/picture_loader.h"

#include <cairo.h>
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <map>
#include <thread>
#include <vector>

#include "runtime/clock.h"
#include "runtime/context.h"
#include "runtime/http/http_client.h"
#include "server/http_server.h"
#include "support/local_score_server.h"

namespace {

// Cairo hands the PNG over in pieces, so each is appended to the string passed as the closure. The
// length is given explicitly because the data holds zero bytes.
cairo_status_t appendTo(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// A PNG of w × h in one colour.
std::string png(int w, int h, double r = 1, double g = 0, double b = 0) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, r, g, b);
    cairo_paint(cr);
    cairo_destroy(cr);
    std::string bytes;
    cairo_surface_write_to_png_stream(surface, appendTo, &bytes);
    cairo_surface_destroy(surface);
    return bytes;
}

// A JPEG of w × h in one colour.
std::string jpeg(int w, int h, unsigned char r = 0, unsigned char g = 0, unsigned char b = 255) {
    // The pixels are packed as three bytes each with no padding between rows; the pitch of 0
    // passed to tjCompress2 says just that.
    std::vector<unsigned char> pixels;
    for (int i = 0; i < w * h; ++i) pixels.insert(pixels.end(), {r, g, b});
    tjhandle compressor = tjInitCompress();
    // With a null buffer and a size of 0, TurboJPEG allocates the output itself. It must therefore
    // be released with tjFree, and only after the bytes have been copied into the string.
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // Full colour resolution (4:4:4) and quality 95 keep the loss small enough for the narrow
    // colour margins checked in the decoding test.
    tjCompress2(compressor, pixels.data(), w, 0, h, TJPF_RGB, &out, &size, TJSAMP_444, 95, 0);
    std::string bytes(reinterpret_cast<const char*>(out), size);
    tjFree(out);
    tjDestroy(compressor);
    return bytes;
}

// Overwrites `count` bytes in place, filling from the last one back with the lowest byte of what
// remains of the value. 16000 is 0x3E80, so four bytes become 00 00 3E 80 and two become 3E 80.
// The string must already reach `at + count`, since nothing is appended.
void putBigEndian(std::string& bytes, std::size_t at, std::uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i, value >>= 8) bytes[at + i] = char(value & 0xFF);
}

// The same small files with headers that claim 16000 × 16000 pixels, as a hostile server sends.
std::string hugePng() {
    std::string bytes = png(2, 2);
    // A PNG opens with an 8-byte signature, then the first chunk's 4-byte length and 4-byte type,
    // so the width starts at 16 and the height at 20. The chunk's checksum is left as it was, so
    // the claimed size has to be read without relying on it.
    putBigEndian(bytes, 16, 16000, 4);
    putBigEndian(bytes, 20, 16000, 4);
    return bytes;
}

std::string hugeJpeg() {
    std::string bytes = jpeg(2, 2);
    const std::size_t frame = bytes.find("\xFF\xC0");  // baseline frame: length, precision, h, w
    // The marker takes two bytes, the length two and the precision one, which puts the height at
    // +5 and the width at +7. Unlike PNG, JPEG stores the height first, in two bytes each.
    putBigEndian(bytes, frame + 5, 16000, 2);
    putBigEndian(bytes, frame + 7, 16000, 2);
    return bytes;
}

}  // namespace

TEST(PictureDecoding, PngAndJpegAreReadAndTooLargeOrDamagedOnesRefusedFromTheHeader) {
    struct Case {
        const char* name;
        std::string bytes;
        // The size the header claims, or nullopt where none can be read. It is separate from
        // `decoded`: the oversized pictures have a readable size and are still refused.
        std::optional<rt::PictureSize> header;
        bool decoded;
    };
    const std::string damagedJpeg = jpeg(8, 8).substr(0, 20);  // before its frame header
    const Case cases[] = {
        {"png", png(3, 2), rt::PictureSize{3, 2}, true},
        {"jpeg", jpeg(4, 2), rt::PictureSize{4, 2}, true},
        {"largest png", png(rt::kMaxPictureSide, 1), rt::PictureSize{rt::kMaxPictureSide, 1}, true},
        {"png too wide", png(rt::kMaxPictureSide + 1, 1),
         rt::PictureSize{rt::kMaxPictureSide + 1, 1}, false},
        {"huge png", hugePng(), rt::PictureSize{16000, 16000}, false},
        {"huge jpeg", hugeJpeg(), rt::PictureSize{16000, 16000}, false},
        {"jpeg cut short", damagedJpeg, std::nullopt, false},
        {"gif", "GIF89a\x01\x00\x01\x00", std::nullopt, false},
        {"html", "<html>sign in</html>", std::nullopt, false},
        {"empty", "", std::nullopt, false},
    };
    for (const Case& c : cases) {
        const auto header = rt::headerSize(c.bytes);
        // This has to stop the test on a mismatch, because the comparisons below dereference the
        // expected size as soon as a header was found.
        ASSERT_EQ(header.has_value(), c.header.has_value()) << c.name;
        if (header) {
            EXPECT_EQ(header->width, c.header->width) << c.name;
            EXPECT_EQ(header->height, c.header->height) << c.name;
        }
        const rt::BitmapPtr bitmap = rt::decodePicture(c.bytes);
        EXPECT_EQ(bitmap != nullptr, c.decoded) << c.name;
        if (bitmap) {
            EXPECT_EQ(bitmap->width(), c.header->width) << c.name;
            EXPECT_EQ(bitmap->height(), c.header->height) << c.name;
        }
    }
    // The colours survive: red PNG, blue JPEG (within the JPEG's loss).
    EXPECT_EQ(rt::decodePicture(png(3, 2))->pixel(1, 1), 0xFFFF0000u);
    // Pixels read as 0xAARRGGBB. JPEG does not give back exactly 0, 0, 255, so red may be up to 7
    // and blue as low as 248, while alpha must be full.
    const std::uint32_t blue = rt::decodePicture(jpeg(4, 2))->pixel(1, 1);
    EXPECT_EQ(blue >> 24, 0xFFu);
    EXPECT_LT((blue >> 16) & 0xFF, 8u);
    EXPECT_GT(blue & 0xFF, 247u);
}

TEST(PictureLoading, PicturesFromTheNetworkArriveDecodedThroughTheClock) {
    // The last two are served with status 200 like the good ones, so what keeps them out is their
    // content and not a failed request.
    const std::map<std::string, std::string> files = {{"/a.png", png(3, 2)},
                                                      {"/b.jpg", jpeg(4, 2)},
                                                      {"/huge.png", hugePng()},
                                                      {"/page", "<html>sign in</html>"}};
    scores::HttpServer server([&](const scores::HttpRequestIn& r) {
        auto found = files.find(r.path);
        if (found == files.end()) return scores::HttpResponseOut{404, "text/plain", "none"};
        // Each file gets the same neutral content type, so the type tells nothing about whether
        // the bytes are PNG, JPEG or neither.
        return scores::HttpResponseOut{200, "application/octet-stream", found->second};
    });
    std::string error;
    ASSERT_TRUE(server.start("127.0.0.1:0", error)) << error;
    // The server was started on port 0, which lets the system pick a free one; the real port is
    // known only after the start.
    const std::string base = "http://127.0.0.1:" + std::to_string(server.port());

    rt::Clock clock;
    rt::HttpClient http(clock, 2, {2000, 4000});
    rt::Context ctx;
    ctx.clock = &clock;
    ctx.http = &http;
    std::map<std::string, std::shared_ptr<rt::Image>> images;
    for (const auto& [path, bytes] : files) {
        images[path] = std::make_shared<rt::Image>();
        rt::loadPictureInto(ctx, base + path, images[path]);
    }
    auto width = [&](const std::string& path) { return images[path]->contentBounds().w; };
    // Nothing reaches an image but through the clock.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // The pause gives the transfers time to finish while nobody drains the clock. A worker that
    // set the image directly would show here as a width above 0.
    EXPECT_EQ(width("/a.png"), 0);
    ASSERT_TRUE(pumpUntil([&] { clock.drainPosted(); },
                          [&] { return width("/a.png") > 0 && width("/b.jpg") > 0; }));
    EXPECT_EQ(width("/a.png"), 3);
    EXPECT_EQ(width("/b.jpg"), 4);
    // Give the refused ones the same time to arrive: they leave their images as they were.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
    // The condition is only that the time has passed, so the result says nothing and is not
    // checked. Draining goes on meanwhile, so a late delivery would still reach its image.
    pumpUntil([&] { clock.drainPosted(); }, [&] { return std::chrono::steady_clock::now() > end; });
    EXPECT_EQ(width("/huge.png"), 0);
    EXPECT_EQ(width("/page"), 0);
}

TEST(PictureLoading, TheAnswerIsPreparedOnTheWorkerAndDeliveredOnTheUiThread) {
    scores::HttpServer server([](const scores::HttpRequestIn&) {
        return scores::HttpResponseOut{200, "text/plain", "x"};
    });
    std::string error;
    ASSERT_TRUE(server.start("127.0.0.1:0", error)) << error;
    rt::Clock clock;
    rt::HttpClient http(clock, 1, {2000, 4000});
    std::thread::id preparedOn, deliveredOn;
    std::string delivered;
    rt::HttpRequest request;
    request.url = "http://127.0.0.1:" + std::to_string(server.port()) + "/";
    request.post = false;
    // Takes the result by mutable reference: what it appends to the body is what the delivery
    // callback must see.
    auto prepare = [&](rt::HttpResult& r) {
        preparedOn = std::this_thread::get_id();
        r.body += " prepared";
    };
    http.fetch(std::move(request), prepare, [&](const rt::HttpResult& r) {
        deliveredOn = std::this_thread::get_id();
        delivered = r.body;
    });
    // A non-empty body serves as the sign of delivery, and the thread ids are read only after it.
    ASSERT_TRUE(pumpUntil([&] { clock.drainPosted(); }, [&] { return !delivered.empty(); }));
    EXPECT_EQ(delivered, "x prepared");
    // An id that was never set would differ from this thread's too; it is the body checked above
    // that proves the preparation ran.
    EXPECT_NE(preparedOn, std::this_thread::get_id());
    EXPECT_EQ(deliveredOn, std::this_thread::get_id());
}
