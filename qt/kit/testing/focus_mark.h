#pragma once

#include "qt/kit/theme.h"

#include <QImage>
#include <QList>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace tavo::test {

// The widget as it paints itself and its children over the programs' dark ground.
inline QImage paintedOnGround(QWidget *widget)
{
    QImage picture(widget->size(), QImage::Format_RGB32);
    picture.fill(Theme::bg());
    widget->render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    return picture;
}

// Whether widget paints the kit's focus ring now, read at the middle of its left edge over the programs' dark
// ground: the outermost pixel is the ring's amber and, two pixels inside it, the dark band the ring carries
// makes the edge plainly brighter than what lies within. A lit capsule's rim is amber too, but without the
// band.
inline bool showsFocusMark(QWidget *widget)
{
    const QImage picture = paintedOnGround(widget);
    const int y = picture.height() / 2;
    const QColor edge = picture.pixelColor(0, y);
    const QColor within = picture.pixelColor(2, y);
    const QColor ring = Theme::accent2();
    const double distance = std::hypot(edge.red() - ring.red(), edge.green() - ring.green(), edge.blue() - ring.blue());
    return distance < 40 && edge.lightness() - within.lightness() > 30;
}

// The contrast ratio of two opaque colours by their relative luminance, as accessibility guides reckon it: 1 to
// 21; a focus mark or a control's edge wants 3 or more.
inline double contrastRatio(const QColor &first, const QColor &second)
{
    const auto luminance = [](const QColor &c) {
        const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
        return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
    };
    const double a = luminance(first);
    const double b = luminance(second);
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// How plainly the ring stands out from what the control shows in its place without the focus: for each of
// the outermost columns at the middle of the left edge, the contrast ratio of the two pictures' colours. A ring
// counts as clear where at least two pixels across it reach 3.
inline QList<double> focusMarkContrast(const QImage &focused, const QImage &unfocused, int columns = 4)
{
    QList<double> ratios;
    const int y = focused.height() / 2;
    for (int x = 0; x < columns; ++x)
        ratios.append(contrastRatio(focused.pixelColor(x, y), unfocused.pixelColor(x, y)));
    return ratios;
}

}  // namespace tavo::test
