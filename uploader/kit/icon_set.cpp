/*
 * Draws named icons from SVG artwork held in the code. mask renders one name at one pixel size
 * into a transparent premultiplied image and caches it. paint works out the pixel size from the
 * painter's device and scale, and gets the mask for that size. It then replaces the mask's colour
 * with a brush while keeping its alpha, and draws the result into the box. An unknown name makes
 * paint draw nothing, so callers can check has first.
 */
#include "uploader/kit/icon_set.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>
#include <cmath>

namespace {

// 24×24 artwork; shapes are black, only their coverage matters.
const QHash<QString, QByteArray> &artwork()
{
    // Keys are the names callers pass, and each value is a complete SVG document with a 24 by 24
    // viewBox. Fill and stroke colours carry no meaning, because paint keeps only each pixel's
    // coverage and recolours it.
    static const QHash<QString, QByteArray> svgs = {
        {QStringLiteral("arrow.down.circle.fill"), R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<path fill-rule="evenodd" d="M2 12a10 10 0 1 0 20 0a10 10 0 1 0 -20 0Z
M11 6.5h2v6.7l2.8-2.8l1.4 1.4L12 17l-5.2-5.2l1.4-1.4l2.8 2.8Z"/></svg>)"},
        {QStringLiteral("square.and.arrow.down.on.square"),
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<g fill="none" stroke="#000" stroke-width="1.6" stroke-linecap="round" stroke-linejoin="round">
<path d="M9 5.2V4.6a2 2 0 0 1 2-2h8.4a2 2 0 0 1 2 2V13a2 2 0 0 1-2 2h-1.2"/>
<path d="M8.6 8.8H5a2 2 0 0 0-2 2v8.6a2 2 0 0 0 2 2h9.4a2 2 0 0 0 2-2v-8.6a2 2 0 0 0-2-2h-2"/>
<path d="M10.6 4.5v11.2M7.6 12.7l3 3l3-3"/></g></svg>)"},
        {QStringLiteral("person"), R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<g fill="none" stroke="#000" stroke-width="1.7" stroke-linecap="round">
<circle cx="12" cy="7.8" r="4.1"/><path d="M4.3 20.6c0-4.2 3.4-6.6 7.7-6.6s7.7 2.4 7.7 6.6"/></g></svg>)"},
        {QStringLiteral("lock"), R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<g fill="none" stroke="#000" stroke-width="1.7" stroke-linejoin="round">
<rect x="5" y="10.5" width="14" height="10.5" rx="2.2"/><path d="M8 10.5V7.4a4 4 0 0 1 8 0v3.1"/></g></svg>)"},
        {QStringLiteral("checkmark"), R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<path fill="none" stroke="#000" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"
d="M5 12.8l4.4 4.4L19 7.2"/></svg>)"},
        {QStringLiteral("film"), R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<g fill="none" stroke="#000" stroke-width="1.7" stroke-linecap="round" stroke-linejoin="round">
<rect x="3.5" y="4" width="17" height="16" rx="2.2"/>
<path d="M7.5 4v16M16.5 4v16M3.5 8.5h4M3.5 12h4M3.5 15.5h4M16.5 8.5h4M16.5 12h4M16.5 15.5h4"/></g></svg>)"},
        {QStringLiteral("film.stack"), R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<g fill="none" stroke="#000" stroke-width="1.7" stroke-linecap="round" stroke-linejoin="round">
<rect x="3.5" y="7" width="14" height="13" rx="2"/>
<path d="M7 7v13M14 7v13M6.5 4h11.8a2 2 0 0 1 2 2v10.5"/></g></svg>)"},
        {QStringLiteral("globe"), R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<g fill="none" stroke="#000" stroke-width="1.7" stroke-linecap="round" stroke-linejoin="round">
<circle cx="12" cy="12" r="8.6"/>
<path d="M3.4 12h17.2M12 3.4c2.6 2.4 3.8 5.3 3.8 8.6s-1.2 6.2-3.8 8.6M12 3.4c-2.6 2.4-3.8 5.3-3.8 8.6s1.2 6.2 3.8 8.6"/>
</g></svg>)"},
        {QStringLiteral("exclamationmark"), R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<g fill="none" stroke="#000" stroke-width="2.4" stroke-linecap="round"><path d="M12 4.5v10"/></g>
<circle cx="12" cy="19.2" r="1.6"/></svg>)"},
        {QStringLiteral("xmark"), R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<path fill="none" stroke="#000" stroke-width="2.2" stroke-linecap="round" d="M6 6l12 12M18 6L6 18"/></svg>)"},
        {QStringLiteral("trash"), R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<g fill="none" stroke="#000" stroke-width="1.7" stroke-linecap="round" stroke-linejoin="round">
<path d="M4 6.5h16M9.5 6.5V4.3h5v2.2M6 6.5l1 13.2a1.6 1.6 0 0 0 1.6 1.5h6.8a1.6 1.6 0 0 0 1.6-1.5l1-13.2"/>
<path d="M10 10.5v6.5M14 10.5v6.5"/></g></svg>)"},
        {QStringLiteral("plus"), R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<path fill="none" stroke="#000" stroke-width="2.2" stroke-linecap="round" d="M12 5v14M5 12h14"/></svg>)"},
        {QStringLiteral("link"), R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<g fill="none" stroke="#000" stroke-width="1.7" stroke-linecap="round" stroke-linejoin="round">
<path d="M10.2 13.8a4 4 0 0 0 5.7 0l3.2-3.2a4 4 0 0 0-5.7-5.7l-1.1 1.1"/>
<path d="M13.8 10.2a4 4 0 0 0-5.7 0l-3.2 3.2a4 4 0 0 0 5.7 5.7l1.1-1.1"/></g></svg>)"},
        {QStringLiteral("slider.horizontal.3"), R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<g fill="none" stroke="#000" stroke-width="1.7" stroke-linecap="round" stroke-linejoin="round">
<path d="M4 6.5h16M4 12h16M4 17.5h16"/></g>
<circle cx="8" cy="6.5" r="2.2"/><circle cx="15.5" cy="12" r="2.2"/><circle cx="10" cy="17.5" r="2.2"/></svg>)"},
        {QStringLiteral("arrow.turn.down.right"), R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<g fill="none" stroke="#000" stroke-width="1.7" stroke-linecap="round" stroke-linejoin="round">
<path d="M6 4.5v7.5a3 3 0 0 0 3 3h10M15 11l4 4l-4 4"/></g></svg>)"},
        {QStringLiteral("clock.arrow.circlepath"), R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<g fill="none" stroke="#000" stroke-width="1.7" stroke-linecap="round" stroke-linejoin="round">
<path d="M4.6 12a7.6 7.6 0 1 0 2.2-5.4L4.5 9M4.5 4.8V9h4.2M12 8v4.5l3 1.8"/></g></svg>)"},
        {QStringLiteral("arrow.clockwise"), R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<g fill="none" stroke="#000" stroke-width="1.7" stroke-linecap="round" stroke-linejoin="round">
<path d="M19.4 12a7.4 7.4 0 1 1-2.2-5.3L19.5 9M19.5 4.8V9h-4.2"/></g></svg>)"},
        {QStringLiteral("xmark.bin"), R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<g fill="none" stroke="#000" stroke-width="1.7" stroke-linecap="round" stroke-linejoin="round">
<rect x="3.5" y="4" width="17" height="4.5" rx="1.2"/>
<path d="M5.5 8.5v10a1.8 1.8 0 0 0 1.8 1.8h9.4a1.8 1.8 0 0 0 1.8-1.8v-10"/>
<path d="M9.8 11.8l4.4 4.4M14.2 11.8l-4.4 4.4"/></g></svg>)"},
        {QStringLiteral("desktopcomputer"), R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<g fill="none" stroke="#000" stroke-width="1.7" stroke-linecap="round" stroke-linejoin="round">
<rect x="3" y="4" width="18" height="12" rx="1.8"/><path d="M12 16v4M8 20.2h8"/></g></svg>)"},
        {QStringLiteral("pause.fill"), R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<rect x="6" y="4.5" width="4" height="15" rx="1.2"/><rect x="14" y="4.5" width="4" height="15" rx="1.2"/></svg>)"},
    };
    // Built once on first use, as a function-local static.
    return svgs;
}

}  // namespace

// Only names in the artwork table are known, and the lookup is exact and case-sensitive.
bool IconSet::has(const QString &name) { return artwork().contains(name); }

QImage IconSet::mask(const QString &name, QSize pixels)
{
    // Shared by every call in the process and keyed by both name and pixel size.
    static QHash<QString, QImage> cache;
    // Unknown names and empty sizes return a null QImage, which paint treats as nothing to draw.
    if (!has(name) || pixels.isEmpty())
        return {};
    // The key for plus at 32×32 pixels is plus@32x32, so each size gets its own entry.
    const QString key = QStringLiteral("%1@%2x%3").arg(name).arg(pixels.width()).arg(pixels.height());
    const auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    // An alpha format that starts fully transparent, so after rendering only the shapes carry
    // alpha for the tint in paint.
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(artwork().value(name));
    // Keeps the square artwork square when the image is not: a 48×32 image gets a 32×32 icon
    // inside it.
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    QPainter p(&image);
    // Antialiasing gives edge pixels partial alpha, which becomes partial tint.
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(pixels)));
    p.end();
    // Past 256 entries the whole cache is dropped at once rather than evicting single entries, and
    // later calls refill it.
    if (cache.size() > 256)
        cache.clear();
    // QImage is implicitly shared and copies on write, so when paint draws into its returned copy,
    // the cached mask stays unchanged.
    cache.insert(key, image);
    return image;
}

void IconSet::paint(QPainter &painter, const QString &name, const QRectF &box, const QBrush &brush)
{
    // Device pixels per logical unit: the device's pixel ratio times the painter's horizontal
    // scale, or 1 when there is no device. For example, ratio 2 and scale 1.5 make a 20×20 box
    // 60×60 pixels. The same factor is used for both axes.
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() * painter.transform().m11() : 1.0;
    // Rounding up keeps the mask at least as large as the box on the device: a box 10.2 wide at
    // factor 1 asks for 11 pixels.
    const QSize pixels(int(std::ceil(box.width() * dpr)), int(std::ceil(box.height() * dpr)));
    QImage tinted = mask(name, pixels);
    if (tinted.isNull())
        return;
    {
        QPainter p(&tinted);
        // SourceIn keeps the brush only where the mask has alpha, weighted by that alpha, so the
        // icon takes the brush's colour or gradient.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        // Maps the box's logical coordinates onto the mask's pixels, so a gradient brush given in
        // the caller's coordinates lands where it would in the box.
        p.scale(pixels.width() / box.width(), pixels.height() / box.height());
        p.translate(-box.topLeft());
        p.fillRect(box, brush);
    }
    // Saved and restored so that the smooth-transform hint applies only to this draw.
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // drawImage scales the pixel-sized mask back into the logical box, and smooth filtering
    // absorbs the difference left by rounding up.
    painter.drawImage(box, tinted);
    painter.restore();
}
