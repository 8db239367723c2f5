#include "runtime/http/picture_loader.h"

#include <cairo.h>

#include <cstring>

#include "runtime/context.h"
#include "runtime/http/http_client.h"

namespace rt {

namespace {

struct PngSource {
    const std::string& bytes;
    std::size_t at = 0;
};

cairo_status_t readPng(void* closure, unsigned char* data, unsigned int length) {
    auto& src = *static_cast<PngSource*>(closure);
    if (src.bytes.size() - src.at < length) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, src.bytes.data() + src.at, length);
    src.at += length;
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

BitmapPtr decodePng(const std::string& bytes) {
    static const char kSignature[] = "\x89PNG\r\n\x1a\n";
    if (bytes.size() < 8 || bytes.compare(0, 8, kSignature, 8) != 0) return nullptr;
    PngSource src{bytes};
    cairo_surface_t* png = cairo_image_surface_create_from_png_stream(readPng, &src);
    BitmapPtr out;
    if (cairo_surface_status(png) == CAIRO_STATUS_SUCCESS) {
        const int w = cairo_image_surface_get_width(png), h = cairo_image_surface_get_height(png);
        if (w > 0 && h > 0 && w <= kMaxPictureSide && h <= kMaxPictureSide) {
            out = std::make_shared<BitmapData>(w, h, true, 0x00000000);
            cairo_t* cr = cairo_create(static_cast<cairo_surface_t*>(out->surface()));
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

void loadPictureInto(Context& ctx, const std::string& url, std::weak_ptr<Image> target) {
    if (!ctx.http || !isFetchableAddress(url)) return;
    HttpRequest request;
    request.url = url;
    request.post = false;
    request.maxAnswerBytes = kMaxPictureBytes;
    ctx.http->fetch(std::move(request), [target](const HttpResult& r) {
        auto image = target.lock();
        if (!image || !r.ok) return;
        if (BitmapPtr bitmap = decodePng(r.body)) image->setBitmap(bitmap);
    });
}

}  // namespace rt
