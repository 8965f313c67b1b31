#pragma once

#include <QImage>
#include <algorithm>
#include <cstdlib>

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

}  // namespace tavo::test
