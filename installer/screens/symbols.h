#pragma once

#include <QBrush>
#include <QRectF>
#include <QString>

class QPainter;

// The installer's symbols: its own drawings for the ones the kit lacks, the kit's for the rest.
namespace Symbols {
bool has(const QString &name);
void paint(QPainter &painter, const QString &name, const QRectF &box, const QBrush &brush);
}  // namespace Symbols
