/*
 * Recognises a picture by its first bytes, reads the size it claims, and decodes it only if that
 * size is within the limit. PNG goes through cairo and JPEG through TurboJPEG, and both end as a
 * BitmapData. loadPictureInto() ties this to the HTTP client: the decoding is the fetch's prepare
 * step on a worker, and the final callback sets the bitmap on the image if it still exists. Each
 * decode keeps its read position or decompressor to itself, so calls on several workers do not
 * meet.
 */
#include "runtime/http/picture_loader.h"

#include <cairo.h>
#include <turbojpeg.h>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "runtime/context.h"
#include "runtime/http/http_client.h"

namespace rt {

namespace {

constexpr std::string_view kPngSignature{"\x89PNG\r\n\x1a\n", 8};
constexpr std::string_view kJpegStart{"\xFF\xD8\xFF", 3};

bool isPng(const std::string& bytes) {
    return bytes.starts_with(kPngSignature);
}

bool isJpeg(const std::string& bytes) {
    return bytes.starts_with(kJpegStart);
}

// Both ends of the range count: 2048 x 2048 passes, while 2049 x 1 and 0 x 10 do not.
bool acceptable(const PictureSize& size) {
    return size.width > 0 && size.height > 0 && size.width <= kMaxPictureSide &&
           size.height <= kMaxPictureSide;
}

// The caller makes sure that four bytes exist from `at`. The cast keeps bytes above 0x7F from
// turning negative. The bytes 00 00 01 2C give 1 * 256 + 44 = 300.
std::uint32_t bigEndian32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i)
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The first chunk of a PNG is its header: width and height as 32-bit numbers.
std::optional<PictureSize> pngSize(const std::string& bytes) {
    constexpr std::size_t kHeaderEnd = 8 + 8 + 8;  // signature, chunk length and type, two sides
    // The chunk's type starts at byte 12, after the signature and the length; the sides follow at
    // 16 and 20. Checking for 24 bytes first covers all these reads.
    if (bytes.size() < kHeaderEnd || bytes.compare(12, 4, "IHDR") != 0) return std::nullopt;
    const std::uint32_t w = bigEndian32(bytes, 16), h = bigEndian32(bytes, 20);
    // PNG limits a side to 2^31 - 1; anything above is no PNG.
    if (w > 0x7FFFFFFF || h > 0x7FFFFFFF) return std::nullopt;
    return PictureSize{static_cast<int>(w), static_cast<int>(h)};
}

// Owns one TurboJPEG handle, which is null if it could not be made. jpegSize() tests for that, so
// decodeJpeg() gives up there before using the handle.
struct Decompressor {
    Decompressor() : handle(tjInitDecompress()) {}
    ~Decompressor() {
        if (handle) tjDestroy(handle);
    }
    Decompressor(const Decompressor&) = delete;
    Decompressor& operator=(const Decompressor&) = delete;
    tjhandle handle;
};

std::optional<PictureSize> jpegSize(Decompressor& jpeg, const std::string& bytes) {
    int w = 0, h = 0, subsampling = 0, colourspace = 0;
    if (!jpeg.handle ||
        tjDecompressHeader3(jpeg.handle, reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<unsigned long>(bytes.size()), &w, &h, &subsampling,
                            &colourspace) != 0 ||
        w <= 0 || h <= 0) {
        return std::nullopt;
    }
    return PictureSize{w, h};
}

struct PngSource {
    const std::string& bytes;
    std::size_t at = 0;
};

cairo_status_t readPng(void* closure, unsigned char* data, unsigned int length) {
    auto& src = *static_cast<PngSource*>(closure);
    // cairo wants exactly `length` bytes or an error. Comparing with what is left, rather than
    // adding to `at`, cannot overflow, as `at` never passes the end.
    if (src.bytes.size() - src.at < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, src.bytes.data() + src.at, length);
    src.at += length;
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

// Gives the size as claimed, without applying kMaxPictureSide; a PNG may even report a side of 0.
std::optional<PictureSize> headerSize(const std::string& bytes) {
    if (isPng(bytes)) return pngSize(bytes);
    if (isJpeg(bytes)) {
        Decompressor jpeg;
        return jpegSize(jpeg, bytes);
    }
    return std::nullopt;
}

BitmapPtr decodePicture(const std::string& bytes) {
    if (isPng(bytes)) return decodePng(bytes);
    if (isJpeg(bytes)) return decodeJpeg(bytes);
    return nullptr;
}

BitmapPtr decodePng(const std::string& bytes) {
    if (!isPng(bytes)) return nullptr;
    const std::optional<PictureSize> size = pngSize(bytes);
    if (!size || !acceptable(*size)) return nullptr;
    PngSource src{bytes};
    cairo_surface_t* png = cairo_image_surface_create_from_png_stream(readPng, &src);
    BitmapPtr out;
    // On failure cairo returns a surface that carries an error status, not null, so it can be
    // asked here and destroyed below in either case.
    if (cairo_surface_status(png) == CAIRO_STATUS_SUCCESS) {
        const int w = cairo_image_surface_get_width(png), h = cairo_image_surface_get_height(png);
        // The limit was checked on the header's size, so the decoded surface must agree with it.
        if (w == size->width && h == size->height) {
            out = std::make_shared<BitmapData>(w, h, true, 0x00000000);
            cairo_t* cr = cairo_create(static_cast<cairo_surface_t*>(out->surface()));
            // SOURCE replaces the pixels, alpha included, instead of blending over what the bitmap
            // held.
            cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
            cairo_set_source_surface(cr, png, 0, 0);
            cairo_paint(cr);
            cairo_destroy(cr);
            cairo_surface_flush(static_cast<cairo_surface_t*>(out->surface()));
        }
    }
    cairo_surface_destroy(png);
    return out;
}

BitmapPtr decodeJpeg(const std::string& bytes) {
    if (!isJpeg(bytes)) return nullptr;
    Decompressor jpeg;
    const std::optional<PictureSize> size = jpegSize(jpeg, bytes);
    if (!size || !acceptable(*size)) return nullptr;
    // Opaque bitmaps are cairo's RGB24: 32 bits a pixel, blue first in memory on this byte order.
    auto out = std::make_shared<BitmapData>(size->width, size->height, false);
    auto* surface = static_cast<cairo_surface_t*>(out->surface());
    // The pixels are written behind cairo's back: the flush finishes its pending drawing first,
    // and marking the surface dirty afterwards makes it take up the new contents.
    cairo_surface_flush(surface);
    const int decoded = tjDecompress2(
        jpeg.handle, reinterpret_cast<const unsigned char*>(bytes.data()),
        static_cast<unsigned long>(bytes.size()), cairo_image_surface_get_data(surface),
        size->width, cairo_image_surface_get_stride(surface), size->height,
        std::endian::native == std::endian::little ? TJPF_BGRX : TJPF_XRGB, 0);
    cairo_surface_mark_dirty(surface);
    // A warning (a few damaged blocks) still gives the picture; an error gives none.
    if (decoded != 0 && tjGetErrorCode(jpeg.handle) != TJERR_WARNING) return nullptr;
    return out;
}

void loadPictureInto(Context& ctx, const std::string& url, std::weak_ptr<Image> target) {
    if (!ctx.http || !isFetchableAddress(url)) return;
    HttpRequest request;
    request.url = url;
    request.post = false;
    request.maxAnswerBytes = kMaxPictureBytes;
    // Decoded on the worker that fetched it; the UI thread only puts the bitmap in place.
    auto decoded = std::make_shared<BitmapPtr>();
    // Both callbacks share this one pointer. The worker fills it before the final callback is
    // posted, so the two do not use it at the same time. The compressed bytes are dropped, as
    // nothing needs them after decoding.
    auto decode = [decoded](HttpResult& answer) {
        *decoded = decodePicture(answer.body);
        answer.body.clear();
    };
    ctx.http->fetch(std::move(request), decode, [target, decoded](const HttpResult& r) {
        auto image = target.lock();
        // The fetch can succeed while the decoding gives null, so both are tested.
        if (!image || !r.ok || !*decoded) return;
        image->setBitmap(*decoded);
    });
}

}  // namespace rt
