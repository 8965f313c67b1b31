#pragma once

#include <QImage>

// Scales an opaque RGB32 picture of soft gradients up four times, bilinearly, on the calling thread. Qt's own
// smooth scaling hands large images to its thread pool, which on one busy core only adds waiting.
namespace SoftUpscale {
inline constexpr int kFactor = 4;

// out (RGB32) receives soft scaled by kFactor, cut to out's size; pixel centres line up, edges are held.
void into(const QImage &soft, QImage &out);
}  // namespace SoftUpscale
