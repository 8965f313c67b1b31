#pragma once

#include <QColor>
#include <QFont>

class QLabel;

// Fonts and label colouring of the cards and the list.
namespace CardFonts {

// The monospaced face for figures that change while a job runs.
QFont mono(double points, bool semibold = false);
// Plain text only: titles, file names and messages come from outside.
void dress(QLabel *label, const QFont &font, const QColor &color);
void recolor(QLabel *label, const QColor &color);

}  // namespace CardFonts
