#pragma once

#include "uploader/main_window/list_rows.h"
#include "uploader/main_window/row_heights.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QVector>

struct DrawnRows;

// Where the list's rows are drawn while they glide from their places before a change to their new ones: each
// moving row keeps the distance and the height it glides from, eased away as the motion's progress goes from
// 0 to 1.
class RowGlide
{
public:
    void clear();
    bool isEmpty() const { return m_offsets.isEmpty() && m_heightsFrom.isEmpty(); }
    // Gives the rows at the indexes in moving their glide from where before drew them; a row that before did
    // not have comes in from above.
    void plan(const DrawnRows &before, const QList<ListRow> &rows, const QVector<int> &tops,
              const QVector<RowHeight> &heights, const QSet<int> &moving);
    // Where the row settled at top is drawn at progress.
    int top(const QString &key, int top, double progress) const;
    // A row whose height changed grows or shrinks with the glide, so the rows below meet it on the way.
    int height(const QString &key, int height, double progress) const;
    // The keys of the rows that glide from another place.
    QList<QString> shifted() const { return m_offsets.keys(); }
    // Whether the row is a job card that came in with the last change.
    bool entering(const QString &key) const { return m_entering.contains(key); }
    void endEntrances() { m_entering.clear(); }

private:
    QHash<QString, int> m_offsets;      // key → where the row glides from, relative to its place
    QHash<QString, int> m_heightsFrom;  // key → the height a row glides from, where it changed
    QSet<QString> m_entering;
};

// The rows as they were drawn at one moment, read before a change replaces them.
struct DrawnRows {
    QList<ListRow> rows;
    QHash<QString, int> index;
    QVector<int> tops;
    QVector<RowHeight> heights;
    RowGlide glide;
    double progress = 1;
    int scroll = 0;
};
