/*
 * Plans and eases row motion after a list change. plan compares each moving row with where the
 * previous drawing showed it and keeps, per key, the gap in top and the old height. top and height
 * then blend those back to the settled values as progress goes from 0 to 1.
 */
#include "uploader/main_window/row_glide.h"

#include <cmath>

namespace {
// A new row glides in from this far above its place.
constexpr int kEnterTravel = 24;
}  // namespace

void RowGlide::clear()
{
    m_offsets.clear();
    m_heightsFrom.clear();
    m_entering.clear();
}

void RowGlide::plan(const DrawnRows &before, const QList<ListRow> &rows, const QVector<int> &tops,
                    const QVector<RowHeight> &heights, const QSet<int> &moving)
{
    for (const int i : moving) {
        const ListRow &row = rows[i];
        const auto at = before.index.constFind(row.key);
        if (at == before.index.constEnd()) {
            m_offsets.insert(row.key, -kEnterTravel);
            if (row.kind == ListRow::Kind::Job)
                m_entering.insert(row.key);
            continue;
        }
        // Reading before's own glide at its progress makes a row caught mid-motion start from
        // where it was actually drawn, not from its old settled top.
        const int drawnTop = before.glide.top(row.key, before.tops[*at], before.progress);
        const int drawnHeight = before.glide.height(row.key, before.heights[*at].height, before.progress);
        if (drawnTop != tops[i])
            m_offsets.insert(row.key, drawnTop - tops[i]);
        if (drawnHeight != heights[i].height)
            m_heightsFrom.insert(row.key, drawnHeight);
    }
}

int RowGlide::top(const QString &key, int top, double progress) const
{
    const auto it = m_offsets.constFind(key);
    if (it == m_offsets.constEnd())
        return top;
    // Example: an offset of -24 at progress 0.25 gives top + lround(-18), which is top - 18; at
    // progress 1 the row sits at top.
    return top + int(std::lround(*it * (1 - progress)));
}

int RowGlide::height(const QString &key, int height, double progress) const
{
    const auto it = m_heightsFrom.constFind(key);
    if (it == m_heightsFrom.constEnd())
        return height;
    return height + int(std::lround((*it - height) * (1 - progress)));
}
