#pragma once

class QPainter;

// The backdrop's perspective grid over the lower 38 % of the canvas: fourteen lines running towards the
// viewer, one round every 4 s, across 25 lines converging on the middle of the horizon.
namespace GridFloor {
// Draws the grid of a W×H canvas at t, at intensity I (0…1).
void paint(QPainter &painter, double W, double H, double t, double I);
// Where the horizon lies.
inline double horizon(double H) { return 0.62 * H; }
}  // namespace GridFloor
