#pragma once

#include <QFont>
#include <QPointF>
#include <QString>

class QPainter;

// The kit's type: Noto Sans CJK at sizes given in points (logical pixels), digits in fixed cells.
namespace Fonts {

enum class Weight { Regular, Medium, Semibold, Bold, Heavy };

QFont system(double points, Weight weight = Weight::Regular);
// No rounded face exists for CJK on Linux; the same family stands in.
QFont rounded(double points, Weight weight = Weight::Regular);

// Width of one digit cell: the widest of 0…9.
double digitCell(const QFont &font);
// Width of text with every digit in a digit cell.
double tabularWidth(const QString &text, const QFont &font);
// Draws text from baseline origin with every digit centred in a digit cell; returns the end x.
double drawTabular(QPainter &painter, QPointF origin, const QString &text, const QFont &font);

}  // namespace Fonts
