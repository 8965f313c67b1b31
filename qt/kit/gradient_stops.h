#pragma once

#include <QConicalGradient>
#include <QGradient>
#include <QList>
#include <QPointF>

// Stop lists as Qt accepts them, from stop lists as the kit's formulas give them.
namespace GradientStops {

// Clamps locations to 0…1 and makes them ascend (running maximum). A location equal to the one before is
// nudged just after it, so both colours survive (Qt keeps only one stop per location); one that cannot move
// past 1 is dropped.
QGradientStops normalised(const QGradientStops &stops);

// An angular gradient about centre through colours evenly spaced clockwise from 3 o'clock, turned clockwise by
// rotationDegrees. Qt's conical gradient runs the other way, so locations and angle are mirrored.
QConicalGradient angular(QPointF centre, const QList<QColor> &colors, double rotationDegrees);

}  // namespace GradientStops
