#pragma once

#include "qt/kit/theme.h"

#include <QImage>
#include <QWidget>
#include <cmath>

namespace tavo::test {

// Whether widget paints the kit's focus ring now, read at the middle of its left edge over the programs' dark
// ground: the outermost pixel is the ring's amber and, a pixel and a half inside it, the dark hairline the
// ring carries makes the edge plainly brighter than what lies within. A lit capsule's rim is amber too, but
// without the hairline.
inline bool showsFocusMark(QWidget *widget)
{
    // Its own painting and its children's, without the window's background.
    QImage picture(widget->size(), QImage::Format_RGB32);
    picture.fill(Theme::bg());
    widget->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    const int y = picture.height() / 2;
    const QColor edge = picture.pixelColor(0, y);
    const QColor within = picture.pixelColor(2, y);
    const QColor ring = Theme::accent2();
    const double distance = std::hypot(edge.red() - ring.red(), edge.green() - ring.green(), edge.blue() - ring.blue());
    return distance < 40 && edge.lightness() - within.lightness() > 30;
}

}  // namespace tavo::test
