#pragma once

#include <QColor>

class QWidget;

namespace TextColor {

// Sets the colour a widget draws its text in, whichever of the two text roles it takes: inside a
// scroll area's viewport a label draws with the viewport's Text role.
void set(QWidget *widget, const QColor &color);

}  // namespace TextColor
