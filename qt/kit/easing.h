#pragma once

#include <QEasingCurve>

// The timing curves of the kit's animations.
namespace Easing {

QEasingCurve linear();
QEasingCurve easeOut();
QEasingCurve easeInOut();

}  // namespace Easing
