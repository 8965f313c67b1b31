#pragma once

#include <QFont>

// The cards' and the list's own face for figures.
namespace CardFonts {

// The monospaced face for figures that change while a job runs.
QFont mono(double points, bool semibold = false);

}  // namespace CardFonts
