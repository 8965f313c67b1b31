#include "qt/kit/soft_upscale.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// Output pixel 4i + k lies at soft position i + k / 4 − 3 / 8: between two soft pixels with these weights
// (in eighths) for the left and the right one, and the left one is i − 1 for k < 2, else i.
constexpr uint32_t kLeft[4] = {3, 1, 7, 5};
constexpr int kOffset[4] = {-1, -1, 0, 0};

// Byte by byte in 16-bit arithmetic, which compilers turn into wide vector code.
void blendRows(const uint8_t *a, const uint8_t *b, uint8_t *out, int bytes, uint32_t wa)
{
    const uint16_t ka = uint16_t(wa);
    const uint16_t kb = uint16_t(8 - wa);
    for (int i = 0; i < bytes; ++i)
        out[i] = uint8_t((uint16_t(a[i] * ka) + uint16_t(b[i] * kb)) >> 3);
}

// A soft row held at both ends, widened four times: each of the four phases is one blend of the row with
// itself shifted by a pixel, then the phases are interleaved.
void widen(const uint32_t *in, int inWidth, uint32_t *out, int outWidth, std::vector<uint32_t> &padded,
           std::vector<uint32_t> &phase)
{
    padded.resize(size_t(inWidth) + 2);
    padded[0] = in[0];
    std::copy(in, in + inWidth, padded.begin() + 1);
    padded[size_t(inWidth) + 1] = in[inWidth - 1];
    phase.resize(size_t(inWidth));
    for (int k = 0; k < SoftUpscale::kFactor; ++k) {
        const uint32_t *left = padded.data() + 1 + kOffset[k];
        blendRows(reinterpret_cast<const uint8_t *>(left), reinterpret_cast<const uint8_t *>(left + 1),
                  reinterpret_cast<uint8_t *>(phase.data()), 4 * inWidth, kLeft[k]);
        for (int i = 0, x = k; i < inWidth && x < outWidth; ++i, x += SoftUpscale::kFactor)
            out[x] = phase[size_t(i)];
    }
}

}  // namespace

void SoftUpscale::into(const QImage &soft, QImage &out)
{
    if (soft.isNull() || out.isNull())
        return;
    const QImage in = soft.format() == QImage::Format_RGB32 ? soft : soft.convertToFormat(QImage::Format_RGB32);
    const int w = out.width();
    const int inH = in.height();
    // Each soft row widened once, then every output row is two of them mixed.
    // Kept between calls: a window-sized buffer fresh from the system every frame costs its page faults.
    static thread_local std::vector<uint32_t> rows, padded, phase;
    rows.resize(size_t(inH) * size_t(w));
    for (int y = 0; y < inH; ++y)
        widen(reinterpret_cast<const uint32_t *>(in.constScanLine(y)), in.width(), rows.data() + size_t(y) * w, w,
              padded, phase);
    for (int y = 0; y < out.height(); ++y) {
        const int k = y & 3;
        const int top = std::clamp((y >> 2) + kOffset[k], 0, inH - 1);
        const int bottom = std::min(top + 1, inH - 1);
        const uint32_t *a = rows.data() + size_t(top) * w;
        const uint32_t *b = rows.data() + size_t(bottom) * w;
        auto *line = reinterpret_cast<uint32_t *>(out.scanLine(y));
        if (top == bottom) {
            std::copy(a, a + w, line);
            continue;
        }
        blendRows(reinterpret_cast<const uint8_t *>(a), reinterpret_cast<const uint8_t *>(b),
                  reinterpret_cast<uint8_t *>(line), 4 * w, kLeft[k]);
    }
}
