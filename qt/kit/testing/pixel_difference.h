#pragma once

#include <QImage>
#include <QRect>
#include <algorithm>
#include <cstdlib>
#include <functional>

namespace tavo::test {

// The largest difference of any colour channel between two pictures of the same size: how far a cached or
// faster way of drawing strays from drawing in place.
inline int largestChannelDifference(const QImage &a, const QImage &b)
{
    int most = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            most = std::max(
                {most, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    return most;
}

// The bounding box of the pixels of picture for which keep is true; empty when there are none.
inline QRect pixelsWhere(const QImage &picture, const std::function<bool(QRgb)> &keep)
{
    QRect box;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (keep(picture.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

}  // namespace tavo::test
