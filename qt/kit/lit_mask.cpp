#include "qt/kit/lit_mask.h"

#include "qt/kit/paint_bands.h"

#include <QPainter>
#include <algorithm>
#include <vector>

bool LitMask::ensure(QSize size, qreal dpr, const Shape &shape)
{
    const QSize pixels = (QSizeF(size) * dpr).toSize();
    if (!m_mask.isNull() && m_mask.size() == pixels && m_mask.devicePixelRatio() == dpr)
        return false;
    m_mask = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_mask.setDevicePixelRatio(dpr);
    m_mask.fill(Qt::transparent);
    m_lit = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    m_lit.setDevicePixelRatio(dpr);
    if (!pixels.isEmpty()) {
        QPainter p(&m_mask);
        p.setRenderHint(QPainter::Antialiasing);
        shape(p);
    }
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
            int end = x + 1;
            for (int gap = 0; end < w && gap < kBand; ++end)
                gap = used[size_t(end)] ? 0 : gap + 1;
            while (end > x && !used[size_t(end - 1)])
                --end;
            // In logical pixels, rounded outwards.
            const QRect device(x, top, end - x, bottom - top);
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
    const int rows = std::max(1, int(PaintBands::kCopyRows / dpr));
    QList<QRect> pieces;
    for (const QRect &r : region &bounds &m_coverage)
        for (int y = r.top(); y <= r.bottom(); y += rows)
            pieces.append(QRect(r.left(), y, r.width(), std::min(rows, r.bottom() + 1 - y)));
    if (pieces.isEmpty())
        return;
    {
        QPainter lp(&m_lit);
        for (const QRect &piece : pieces) {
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
