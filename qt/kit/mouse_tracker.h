#pragma once

#include <QPointF>
#include <optional>

// Eases the backdrop's pointer glow towards the latest pointer position, one step per drawn frame.
class MouseTracker
{
public:
    static constexpr QPointF kNoPointer{-999, -999};

    std::optional<QPointF> target;
    QPointF smooth = kNoPointer;

    QPointF step();
};
