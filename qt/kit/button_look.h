#pragma once

#include "qt/kit/glass_painter.h"

#include <QColor>
#include <QFont>

// Everything a capsule button style decides about the button it dresses.
struct ButtonLook {
    QFont font;
    QColor foreground;
    double horizontalPadding = 0;
    double minimumHeight = 0;
    double pressedScale = 1;
    GlassLook glass;
};
