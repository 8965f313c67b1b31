/*
 * Draws a still shape's coverage once into m_mask at device pixels and keeps m_lit, a same-sized
 * image, for the colours of each frame. ensure() redraws the mask only when the size or pixel
 * ratio changes, then measure() finds the band-shaped region where the mask has anything drawn.
 * paint() cuts the requested region, the bounds and that coverage into short row strips, fills the
 * strips in m_lit, and draws only those strips onto the painter. For a conical gradient, turn()
 * fills the strips from a cached per-pixel angle and a 1024-entry colour table instead of letting
 * Qt compute each pixel.
 */
#include "qt/kit/lit_mask.h"

#include "qt/kit/paint_bands.h"

#include <QConicalGradient>
#include <QLinearGradient>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

bool LitMask::ensure(QSize size, qreal dpr, const Shape &shape)
{
    // Rounds to whole device pixels. For example, 101×50 at ratio 1.5 gives 151.5×75, which
    // becomes 152×75.
    const QSize pixels = (QSizeF(size) * dpr).toSize();
    if (!m_mask.isNull() && m_mask.size() == pixels && m_mask.devicePixelRatio() == dpr)
        return false;
    m_mask = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_mask.setDevicePixelRatio(dpr);
    m_mask.fill(Qt::transparent);
    // m_lit is never cleared here. paint() writes every strip it draws before laying it on.
    m_lit = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_lit.setDevicePixelRatio(dpr);
    // With no pixels there is nothing to draw on, so the shape callback is skipped.
    if (!pixels.isEmpty()) {
        QPainter p(&m_mask);
        p.setRenderHint(QPainter::Antialiasing);
        shape(p);
    }
    // Coverage is always measured again, so it matches the new mask.
    measure();
    return true;
}

void LitMask::measure()
{
    // Bands of a few rows; within one, stretches closer than a band's height are taken as one.
    constexpr int kBand = 8;
    const qreal dpr = m_mask.devicePixelRatio();
    const int w = m_mask.width();
    m_coverage = QRegion();
    // Marks the columns that hold any non-transparent pixel within the current band of rows.
    std::vector<bool> used(size_t(std::max(w, 0)));
    for (int top = 0; top < m_mask.height(); top += kBand) {
        std::fill(used.begin(), used.end(), false);
        const int bottom = std::min(top + kBand, m_mask.height());
        for (int y = top; y < bottom; ++y) {
            const auto *line = reinterpret_cast<const QRgb *>(m_mask.constScanLine(y));
            for (int x = 0; x < w; ++x)
                if (qAlpha(line[x]))
                    used[size_t(x)] = true;
        }
        for (int x = 0; x < w;) {
            if (!used[size_t(x)]) {
                ++x;
                continue;
            }
            // Extends a stretch until kBand empty columns follow one another, then trims the
            // trailing empties. For example, columns 10–19 used, 20–25 empty and 26–30 used give
            // one stretch, 10–30, because the gap of 6 is under 8.
            int end = x + 1;
            for (int gap = 0; end < w && gap < kBand; ++end)
                gap = used[size_t(end)] ? 0 : gap + 1;
            while (end > x && !used[size_t(end - 1)])
                --end;
            // In logical pixels, rounded outwards.
            const QRect device(x, top, end - x, bottom - top);
            // Converts the device rectangle to logical pixels and rounds outwards. For example, at
            // ratio 2, device x 3 with width 5 becomes logical 1.5 to 4, which rounds out to 1 to
            // 4.
            m_coverage += QRectF(QRectF(device).topLeft() / dpr, QRectF(device).size() / dpr).toAlignedRect();
            x = end;
        }
    }
}

void LitMask::paint(QPainter &painter, const QRegion &region, const QBrush &brush, QPoint at)
{
    if (m_mask.isNull())
        return;
    const qreal dpr = m_mask.devicePixelRatio();
    const QRect bounds(QPoint(0, 0), (QSizeF(m_mask.size()) / dpr).toSize());
    // Strip height in logical rows, so each strip spans about PaintBands::kCopyRows device rows.
    // It is never less than 1.
    const int rows = std::max(1, int(PaintBands::kCopyRows / dpr));
    QList<QRect> pieces;
    for (const QRect &r : region &bounds &m_coverage)
        for (int y = r.top(); y <= r.bottom(); y += rows)
            pieces.append(QRect(r.left(), y, r.width(), std::min(rows, r.bottom() + 1 - y)));
    if (pieces.isEmpty())
        return;
    // Takes the table path only when the brush's transform is identity, because turn() reads the
    // gradient's centre and angle and no brush transform.
    if (brush.style() == Qt::ConicalGradientPattern && brush.transform().isIdentity())
        turn(pieces, *static_cast<const QConicalGradient *>(brush.gradient()));
    else {
        QPainter lp(&m_lit);
        for (const QRect &piece : pieces) {
            // Source copies the mask into m_lit and replaces the previous frame's colours.
            // SourceIn then recolours only where that mask has alpha.
            lp.setCompositionMode(QPainter::CompositionMode_Source);
            lp.drawImage(piece, m_mask, QRectF(QPointF(piece.topLeft()) * dpr, QSizeF(piece.size()) * dpr));
            lp.setCompositionMode(QPainter::CompositionMode_SourceIn);
            lp.fillRect(piece, brush);
        }
    }
    for (const QRect &piece : pieces)
        painter.drawImage(piece.translated(at), m_lit,
                          QRectF(QPointF(piece.topLeft()) * dpr, QSizeF(piece.size()) * dpr));
}

// Each pixel's place is 1 − atan2/2π, which lies between 0.5 and 1.5. Subtracting the turn and
// keeping the fraction maps it onto the table.
void LitMask::turn(const QList<QRect> &pieces, const QConicalGradient &gradient)
{
    // Qt finds a turning gradient's colour with an arctangent per pixel and frame. Around a centre that holds,
    // each pixel's place on the circle is worked out once; a frame only adds the turn and looks up the colour.
    constexpr int kTable = 1024;
    const qreal dpr = m_mask.devicePixelRatio();
    // Rebuilt only when the centre moves or the mask size changes, so frames with a steady centre
    // skip every atan2.
    if (m_turnCentre != gradient.center() || m_turn.size() != size_t(m_mask.width()) * m_mask.height()) {
        m_turnCentre = gradient.center();
        m_turn.resize(size_t(m_mask.width()) * m_mask.height());
        for (int y = 0; y < m_mask.height(); ++y)
            for (int x = 0; x < m_mask.width(); ++x) {
                const double rx = (x + 0.5) / dpr - m_turnCentre.x();
                const double ry = (y + 0.5) / dpr - m_turnCentre.y();
                m_turn[size_t(y) * m_mask.width() + x] = float(1 - std::atan2(ry, rx) / (2 * M_PI));
            }
    }
    // Samples a 1024-pixel linear gradient with the same stops, giving the colours once round the
    // circle.
    if (m_turnStops != gradient.stops() || m_colours.size() != size_t(kTable)) {
        m_turnStops = gradient.stops();
        QImage strip(kTable, 1, QImage::Format_ARGB32_Premultiplied);
        strip.fill(Qt::transparent);
        QPainter sp(&strip);
        QLinearGradient along(0, 0, kTable, 0);
        along.setStops(m_turnStops);
        sp.fillRect(strip.rect(), along);
        sp.end();
        const auto *line = reinterpret_cast<const QRgb *>(strip.constScanLine(0));
        m_colours.assign(line, line + kTable);
    }
    const double shift = gradient.angle() / 360;
    for (const QRect &piece : pieces) {
        const QRect device =
            QRectF(QPointF(piece.topLeft()) * dpr, QSizeF(piece.size()) * dpr).toAlignedRect() & m_mask.rect();
        for (int y = device.top(); y <= device.bottom(); ++y) {
            const auto *cover = reinterpret_cast<const QRgb *>(m_mask.constScanLine(y));
            auto *out = reinterpret_cast<QRgb *>(m_lit.scanLine(y));
            const float *place = m_turn.data() + size_t(y) * m_mask.width();
            for (int x = device.left(); x <= device.right(); ++x) {
                const int a = qAlpha(cover[x]);
                if (!a) {
                    // Clears uncovered pixels so that no colour from an earlier frame is laid on.
                    out[x] = 0;
                    continue;
                }
                // For example, a place of 1.25 with an angle of 90 gives a shift of 0.25 and a t
                // of 1.0. The floor wraps that to 0, which selects colour 0.
                double t = place[x] - shift;
                t -= std::floor(t);
                const QRgb c = m_colours[size_t(std::min(kTable - 1, int(t * kTable)))];
                // Premultiplies the colour by the coverage. For example, a = 128 turns a red of
                // 255 into 128.
                out[x] = a == 255
                             ? c
                             : qRgba(qRed(c) * a / 255, qGreen(c) * a / 255, qBlue(c) * a / 255, qAlpha(c) * a / 255);
            }
        }
    }
}
