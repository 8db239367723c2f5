/*
 * Draws an affinely transformed bitmap row by row. The entry point validates its input, maps the
 * first pixel centre of each row to texture space in doubles, and hands the row to a repeating or
 * padding sampler. Those step through the row in 16.16 fixed point, so no matrix multiplication is
 * done per pixel. The repeating sampler passes rows that need no wrapping to a simpler loop, and
 * bilinear variants share one blend function.
 */
#include "runtime/texture_sampler.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rt {

namespace {

// A coordinate holds the texel index above these bits and the fraction in them: 1.5 is stored as
// 98304.
constexpr int kFixedBits = 16;
constexpr double kFixedOne = 1 << kFixedBits;
// Textures up to this size keep 16.16 coordinates inside 32 bits.
constexpr int kMaxTextureSide = 1 << 14;

// Bilinear blend of four premultiplied pixels with 8-bit weights (wx, wy in 0..255).
inline std::uint32_t blend(std::uint32_t p00, std::uint32_t p01, std::uint32_t p10,
                           std::uint32_t p11, std::uint32_t wx, std::uint32_t wy) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    // Widens each colour byte to a 16-bit lane, the left pixel in the low four lanes and the right
    // one in the high four, so both columns are blended vertically at once.
    const __m128i top = _mm_unpacklo_epi8(
        _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(p00)), _mm_cvtsi32_si128(int(p01))), zero);
    const __m128i bottom = _mm_unpacklo_epi8(
        _mm_unpacklo_epi32(_mm_cvtsi32_si128(int(p10)), _mm_cvtsi32_si128(int(p11))), zero);
    // 255 * 256 fits 16 bits, so neither the products nor their sum overflow.
    const __m128i column =
        _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(top, _mm_set1_epi16(short(256 - wy))),
                                     _mm_mullo_epi16(bottom, _mm_set1_epi16(short(wy)))),
                       8);
    const short a = short(256 - wx), b = short(wx);
    // The intrinsic takes its highest lane first, so the left weight `a` lands on the low four
    // lanes.
    __m128i row = _mm_mullo_epi16(column, _mm_set_epi16(b, b, b, b, a, a, a, a));
    // Folds the weighted right pixel onto the left one; only the low four lanes matter afterwards.
    row = _mm_srli_epi16(_mm_add_epi16(row, _mm_srli_si128(row, 8)), 8);
    return std::uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(row, row)));
#else
    // Blends two channels per multiplication, each with eight spare bits above it for the product.
    // With w = 64, channels 200 and 100 give (200 * 192 + 100 * 64) >> 8 = 175.
    auto lerp = [](std::uint32_t p, std::uint32_t q, std::uint32_t w) {
        const std::uint32_t iw = 256 - w;
        const std::uint32_t rb = (((p & 0xFF00FF) * iw + (q & 0xFF00FF) * w) >> 8) & 0xFF00FF;
        // These channels were shifted down before multiplying, so the product already sits in its
        // final position and needs only the mask.
        const std::uint32_t ag =
            (((p >> 8) & 0xFF00FF) * iw + ((q >> 8) & 0xFF00FF) * w) & 0xFF00FF00;
        return rb | ag;
    };
    return lerp(lerp(p00, p01, wx), lerp(p10, p11, wx), wy);
#endif
}

// Work for one row: `out` already points at the first sampled column, and `u`, `v` already include
// the bilinear half-texel shift.
struct Row {
    std::uint32_t* out;
    int count;
    double u, v;  // texture coordinates of the first pixel's sample point
};

// One row that stays inside the texture, neighbours included: no wrapping at all.
template <bool Bilinear>
void innerRow(const TextureView& t, std::uint32_t* out, int count, std::int32_t fu, std::int32_t fv,
              std::int32_t du, std::int32_t dv, std::uint32_t alpha) {
    const std::uint32_t* pixels = t.pixels;
    const std::ptrdiff_t stride = t.stride;
    for (int x = 0; x < count; ++x) {
        // The caller must have proved both ends of the row in range, since nothing is checked
        // here. For fu = 0x18000 the texel is 1 and the blend weight is 128, the top eight bits of
        // the fraction.
        const std::uint32_t* p = pixels + (fv >> kFixedBits) * stride + (fu >> kFixedBits);
        if constexpr (Bilinear)
            out[x] = blend(p[0], p[1], p[stride], p[stride + 1], std::uint32_t(fu >> 8) & 0xFF,
                           std::uint32_t(fv >> 8) & 0xFF) |
                     alpha;
        else
            out[x] = p[0] | alpha;
        fu += du;
        fv += dv;
    }
}

// One row, repeated texture: 16.16 coordinates kept inside the texture by a single wrap a step.
template <bool Bilinear>
void repeatedRow(const TextureView& t, const Row& r, std::int32_t du, std::int32_t dv,
                 std::uint32_t alpha) {
    // At the largest side this is 2^30, so a coordinate plus one step still fits in 32 signed
    // bits.
    const std::int32_t W = t.width << kFixedBits, H = t.height << kFixedBits;
    // fmod keeps the sign of its first argument, so -3 in a texture 10 wide stays -3 and becomes 7
    // below.
    double u = std::fmod(r.u, t.width), v = std::fmod(r.v, t.height);
    if (u < 0) u += t.width;
    if (v < 0) v += t.height;
    // Adding the width to a tiny negative remainder can round up to the width itself; the clamp
    // keeps the index inside.
    std::int32_t fu = std::clamp(std::int32_t(u * kFixedOne), 0, W - 1);
    std::int32_t fv = std::clamp(std::int32_t(v * kFixedOne), 0, H - 1);
    // Most rows of a piece lie within one copy of its texture: those need no wrapping.
    {
        // Coordinates change linearly, so checking the first and last pixel covers the whole row.
        // The product can exceed 32 bits, hence the wider type.
        const std::int64_t lastU = fu + std::int64_t(du) * (r.count - 1);
        const std::int64_t lastV = fv + std::int64_t(dv) * (r.count - 1);
        // Bilinear also reads the next column and row, so the last texel of each axis is excluded.
        // A texture one texel wide therefore takes the wrapping loop.
        const std::int64_t limitU = Bilinear ? W - (1 << kFixedBits) : W;
        const std::int64_t limitV = Bilinear ? H - (1 << kFixedBits) : H;
        if (lastU >= 0 && lastU < limitU && lastV >= 0 && lastV < limitV && fu < limitU &&
            fv < limitV) {
            innerRow<Bilinear>(t, r.out, r.count, fu, fv, du, dv, alpha);
            return;
        }
    }
    const std::uint32_t* pixels = t.pixels;
    const int stride = t.stride, tw = t.width, th = t.height;
    for (int x = 0; x < r.count; ++x) {
        const int x0 = fu >> kFixedBits, y0 = fv >> kFixedBits;
        const std::uint32_t* r0 = pixels + y0 * stride;
        if constexpr (Bilinear) {
            // The neighbour of the last texel is the first one, which makes the copies join
            // without a seam.
            const int x1 = x0 + 1 == tw ? 0 : x0 + 1;
            const std::uint32_t* r1 = y0 + 1 == th ? pixels : r0 + stride;
            r.out[x] = blend(r0[x0], r0[x1], r1[x0], r1[x1], std::uint32_t(fu >> 8) & 0xFF,
                             std::uint32_t(fv >> 8) & 0xFF) |
                       alpha;
        } else {
            r.out[x] = r0[x0] | alpha;
        }
        fu += du;
        // One correction is enough because the step's size is at most one texture width.
        fu += fu >= W ? -W : fu < 0 ? W : 0;
        fv += dv;
        fv += fv >= H ? -H : fv < 0 ? H : 0;
    }
}

// One row, padded texture: coordinates run free (in 64 bits) and are clamped to the edge texels.
template <bool Bilinear>
void paddedRow(const TextureView& t, const Row& r, std::int32_t du, std::int32_t dv,
               std::uint32_t alpha) {
    auto fu = std::int64_t(std::floor(r.u * kFixedOne));
    auto fv = std::int64_t(std::floor(r.v * kFixedOne));
    const std::int64_t maxX = t.width - 1, maxY = t.height - 1;
    for (int x = 0; x < r.count; ++x) {
        // The shift rounds towards minus infinity, so a coordinate of -0.25 has index -1, not 0.
        const std::int64_t iu = fu >> kFixedBits, iv = fv >> kFixedBits;
        const int x0 = int(std::clamp<std::int64_t>(iu, 0, maxX));
        const int y0 = int(std::clamp<std::int64_t>(iv, 0, maxY));
        const std::uint32_t* r0 = t.pixels + std::ptrdiff_t(y0) * t.stride;
        if constexpr (Bilinear) {
            // Clamped from the unclamped index: at index -1 both columns become 0 and give the
            // pure edge colour, whereas x0 + 1 would mix in column 1.
            const int x1 = int(std::clamp<std::int64_t>(iu + 1, 0, maxX));
            const int y1 = int(std::clamp<std::int64_t>(iv + 1, 0, maxY));
            const std::uint32_t* r1 = t.pixels + std::ptrdiff_t(y1) * t.stride;
            r.out[x] = blend(r0[x0], r0[x1], r1[x0], r1[x1], std::uint32_t(fu >> 8) & 0xFF,
                             std::uint32_t(fv >> 8) & 0xFF) |
                       alpha;
        } else {
            r.out[x] = r0[x0] | alpha;
        }
        fu += du;
        fv += dv;
    }
}

}  // namespace

bool sampleTexture(const TextureView& t, const cairo_matrix_t& m, bool repeat, bool bilinear,
                   std::uint32_t* out, int stride, int left, int top, int w, int h,
                   const std::vector<std::pair<int, int>>& spans) {
    if (!t.pixels || t.width <= 0 || t.height <= 0 || t.width > kMaxTextureSide ||
        t.height > kMaxTextureSide)
        return false;
    // NaN would pass the magnitude test below, since comparisons with it are false, and then reach
    // the integer conversion.
    for (double v : {m.xx, m.yx, m.xy, m.yy, m.x0, m.y0})
        if (!std::isfinite(v)) return false;
    // One step along a row must stay within one texture size, so a single wrap keeps it inside.
    if (std::abs(m.xx) >= t.width || std::abs(m.yx) >= t.height) return false;
    if (!spans.empty() && spans.size() != size_t(h)) return false;
    // Rounding the step errs by at most half of 1/65536 texel per pixel, under 0.01 texel over
    // 1000 pixels. Each row restarts from the exact matrix, so the error does not build up down
    // the image.
    const auto du = std::int32_t(std::lround(m.xx * kFixedOne));
    const auto dv = std::int32_t(std::lround(m.yx * kFixedOne));
    // ORed into each result, forcing alpha to 255 for opaque textures and changing nothing for
    // others.
    const std::uint32_t alpha = t.opaque ? 0xFF000000u : 0;
    auto sampleRow = repeat ? (bilinear ? repeatedRow<true> : repeatedRow<false>)
                            : (bilinear ? paddedRow<true> : paddedRow<false>);
    // Bilinear samples are centred between texel centres; nearest takes the texel it falls in.
    const double shift = bilinear ? 0.5 : 0;
    for (int y = 0; y < h; ++y) {
        int first = 0, last = w;
        if (!spans.empty()) {
            first = std::max(spans[size_t(y)].first, 0);
            last = std::min(spans[size_t(y)].second, w);
        }
        if (last <= first) continue;
        // Samples at pixel centres. Under an identity matrix pixel 0 maps to 0.5: nearest picks
        // texel 0, and bilinear, after its shift, gets 0.0, which is texel 0 with zero weight on
        // its neighbours.
        const double px = left + first + 0.5, py = top + y + 0.5;
        const Row row{out + std::ptrdiff_t(y) * stride + first, last - first,
                      m.xx * px + m.xy * py + m.x0 - shift, m.yx * px + m.yy * py + m.y0 - shift};
        sampleRow(t, row, du, dv, alpha);
    }
    return true;
}

}  // namespace rt
