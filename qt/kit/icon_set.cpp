/*
 * Turns the kit's named SVG symbols into alpha masks and paints them in any brush. artwork() holds
 * the name-to-SVG table, has() looks a name up in it, and mask() renders a symbol into a
 * transparent image of an exact pixel size, caching the result by name and size. paint() works out
 * how many device pixels the target box covers and fetches the mask at that size. It then fills a
 * copy of the mask with the brush so that only covered pixels take colour, and draws the copy into
 * the box. Both the table and the mask cache are function-local statics shared by every caller.
 */
#include "qt/kit/icon_set.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>
#include <cmath>

namespace {

// 24×24 artwork; shapes are black, only their coverage matters.
const QHash<QString, QByteArray> &artwork()
{
    // Built once, on the first call, and never changed afterwards. The keys are the exact names
    // callers pass to has(), mask() and paint(), and each value is a whole SVG document in a 24×24
    // viewBox. A name missing from this table makes mask() return a null image and paint() draw
    // nothing, so adding a symbol only means adding an entry here.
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
        {QStringLiteral("server.rack"), R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<g fill="none" stroke="#000" stroke-width="1.7" stroke-linejoin="round"><rect x="3.5" y="4" width="17"
height="6.5" rx="1.6"/><rect x="3.5" y="13.5" width="17" height="6.5" rx="1.6"/></g> <circle cx="7" cy="7.25"
r="1.1"/><circle cx="7" cy="16.75" r="1.1"/> <path fill="none" stroke="#000" stroke-width="1.5"
stroke-linecap="round" d="M11 7.25h6M11 16.75h6"/></svg>)"},
        {QStringLiteral("checkmark.shield.fill"), R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<path fill-rule="evenodd" d="M12 2.2l8 3v6.2c0 5-3.4 8.9-8 10.4c-4.6-1.5-8-5.4-8-10.4V5.2Z M7.6
12.1l1.4-1.4l2.2 2.2l4-4l1.4 1.4l-5.4 5.4Z"/></svg>)"},
        {QStringLiteral("chevron.right"), R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<path fill="none" stroke="#000" stroke-width="2.4" stroke-linecap="round" stroke-linejoin="round" d="M9
4.5l7.5 7.5L9 19.5"/></svg>)"},
        {QStringLiteral("arrow.right"), R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<path fill="none" stroke="#000" stroke-width="2.4" stroke-linecap="round" stroke-linejoin="round" d="M4
12h15.5M13 5.5l6.5 6.5l-6.5 6.5"/></svg>)"},
        {QStringLiteral("folder"), R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<path fill="none" stroke="#000" stroke-width="1.7" stroke-linejoin="round" d="M3 6.5a1.8 1.8 0 0 1
1.8-1.8h4.6l2 2.2h7.8A1.8 1.8 0 0 1 21 8.7v9.5a1.8 1.8 0 0 1-1.8 1.8H4.8A1.8 1.8 0 0 1 3 18.2Z"/></svg>)"},
        {QStringLiteral("dial.medium"), R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<circle cx="12" cy="12" r="8.6" fill="none" stroke="#000" stroke-width="1.7"/> <path fill="none" stroke="#000"
stroke-width="2" stroke-linecap="round" d="M12 12l4-4"/><circle cx="12" cy="12" r="1.8"/></svg>)"},
        {QStringLiteral("speedometer"), R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<path fill="none" stroke="#000" stroke-width="1.7" stroke-linecap="round" d="M3.6 17.5a9 9 0 1 1 16.8 0"/>
<path fill="none" stroke="#000" stroke-width="2" stroke-linecap="round" d="M12 15l4.2-5.2"/><circle cx="12"
cy="15" r="1.8"/></svg>)"},
        {QStringLiteral("drop.halffull"), R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<path fill="none" stroke="#000" stroke-width="1.7" stroke-linejoin="round" d="M12 2.8c3.6 4.4 6.4 8 6.4
11.4a6.4 6.4 0 0 1-12.8 0C5.6 10.8 8.4 7.2 12 2.8Z"/> <path d="M5.6 14.2h12.8a6.4 6.4 0 0 1-12.8 0Z"/></svg>)"},
        {QStringLiteral("rectangle.stack"), R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<g fill="none" stroke="#000" stroke-width="1.7" stroke-linejoin="round" stroke-linecap="round"> <rect x="3.5"
y="9" width="17" height="11" rx="2"/><path d="M5.5 6h13M7.5 3h9"/></g></svg>)"},
        {QStringLiteral("photo"), R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<g fill="none" stroke="#000" stroke-width="1.7" stroke-linejoin="round"><rect x="3" y="4.5" width="18"
height="15" rx="2.2"/> <path d="M3.5 17l5-5l4 4l2.5-2.5l5.5 5"/></g><circle cx="15.5" cy="9" r="1.7"/></svg>)"},
        {QStringLiteral("photo.badge.plus"), R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<g fill="none" stroke="#000" stroke-width="1.7" stroke-linejoin="round" stroke-linecap="round"> <path d="M13
5H5.2A2.2 2.2 0 0 0 3 7.2v11A2.2 2.2 0 0 0 5.2 20.4h11.6A2.2 2.2 0 0 0 19 18.2V12"/> <path d="M3.5
17.5l4.5-4.5l3.6 3.6l2.4-2.4l4.5 4.5"/><path d="M18.5 2.5v7M15 6h7"/></g></svg>)"},
        {QStringLiteral("desktopcomputer"), R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<g fill="none" stroke="#000" stroke-width="1.7" stroke-linejoin="round" stroke-linecap="round"> <rect x="2.5"
y="3.5" width="19" height="13" rx="2"/><path d="M9.5 16.5l-1 4h7l-1-4M7 20.5h10"/></g></svg>)"},
        {QStringLiteral("square.stack.3d.up"), R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<g fill="none" stroke="#000" stroke-width="1.7" stroke-linejoin="round"><path d="M12 3l8.5 4.2L12 11.4L3.5
7.2Z"/> <path d="M3.5 11.6L12 15.8l8.5-4.2"/><path d="M3.5 16L12 20.2L20.5 16"/></g></svg>)"},
        {QStringLiteral("xmark.circle.fill"), R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<path fill-rule="evenodd" d="M2 12a10 10 0 1 0 20 0a10 10 0 1 0 -20 0Z M8.1 9.5l1.4-1.4l2.5 2.5l2.5-2.5l1.4
1.4l-2.5 2.5l2.5 2.5l-1.4 1.4l-2.5-2.5l-2.5 2.5l-1.4-1.4l2.5-2.5Z"/></svg>)"},
        {QStringLiteral("rectangle.portrait.and.arrow.right"),
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<g fill="none" stroke="#000" stroke-width="1.7" stroke-linejoin="round" stroke-linecap="round"> <path d="M14
7V5a1.8 1.8 0 0 0-1.8-1.8H5.3A1.8 1.8 0 0 0 3.5 5v14a1.8 1.8 0 0 0 1.8 1.8h6.9A1.8 1.8 0 0 0 14 19v-2"/> <path
d="M9 12h12M17.5 8.5L21 12l-3.5 3.5"/></g></svg>)"},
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
        {QStringLiteral("pause.fill"), R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<rect x="6" y="4.5" width="4" height="15" rx="1.2"/><rect x="14" y="4.5" width="4" height="15" rx="1.2"/></svg>)"},
        {QStringLiteral("play.fill"), R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<path d="M7 4.5v15a1 1 0 0 0 1.5.87l12-7.5a1 1 0 0 0 0-1.74l-12-7.5A1 1 0 0 0 7 4.5z"/></svg>)"},
        {QStringLiteral("checkmark.circle.fill"), R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<path fill-rule="evenodd" d="M12 2a10 10 0 1 1 0 20 10 10 0 0 1 0-20zm4.6 6.3-6 6.2-3.2-3.1-1.3 1.4 4.5 4.4 7.4-7.5z"/></svg>)"},
        {QStringLiteral("exclamationmark.triangle.fill"),
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<path fill-rule="evenodd" d="M10.3 3.2a2 2 0 0 1 3.4 0l8.5 14.8A2 2 0 0 1 20.5 21h-17a2 2 0 0 1-1.7-3zM11 9h2l-.3 6h-1.4zm1 8a1.2 1.2 0 1 0 0 2.4 1.2 1.2 0 0 0 0-2.4z"/></svg>)"},
        {QStringLiteral("info.circle"), R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<circle cx="12" cy="12" r="9" fill="none" stroke="#000" stroke-width="1.7"/>
<path fill="none" stroke="#000" stroke-width="2" stroke-linecap="round" d="M12 11v5.8"/>
<circle cx="12" cy="7.6" r="1.3"/></svg>)"},
        {QStringLiteral("chevron.left"), R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<path fill="none" stroke="#000" stroke-width="2.4" stroke-linecap="round" stroke-linejoin="round" d="M15
4.5L7.5 12l7.5 7.5"/></svg>)"},
        {QStringLiteral("chevron.up.chevron.down"), R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<path fill="none" stroke="#000" stroke-width="2.2" stroke-linecap="round" stroke-linejoin="round"
d="M7.5 9.5L12 5l4.5 4.5M7.5 14.5L12 19l4.5-4.5"/></svg>)"},
        {QStringLiteral("square.and.arrow.down"), R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<g fill="none" stroke="#000" stroke-width="1.7" stroke-linecap="round" stroke-linejoin="round">
<path d="M8.6 9H6.6a1.8 1.8 0 0 0-1.8 1.8v8.4A1.8 1.8 0 0 0 6.6 21h10.8a1.8 1.8 0 0 0 1.8-1.8v-8.4A1.8 1.8 0 0 0
17.4 9h-2"/><path d="M12 3v11.4M8.7 11.1l3.3 3.3l3.3-3.3"/></g></svg>)"},
        {QStringLiteral("person.crop.circle.badge.plus"),
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<g fill="none" stroke="#000" stroke-width="1.6" stroke-linecap="round">
<path d="M17.9 11.2a8 8 0 1 1-6.4-6.9"/><circle cx="10" cy="10.6" r="2.9"/>
<path d="M4.9 18.2c1.1-2 2.9-3.1 5.1-3.1s4 1.1 5.1 3.1"/><path stroke-width="1.9" d="M19 2.6v6M16 5.6h6"/></g></svg>)"},
        {QStringLiteral("arrow.triangle.2.circlepath"), R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24">
<g fill="none" stroke="#000" stroke-width="1.7" stroke-linecap="round" stroke-linejoin="round">
<path d="M4.8 11.2A7.3 7.3 0 0 1 17.4 7"/><path d="M19.2 12.8A7.3 7.3 0 0 1 6.6 17"/></g>
<path d="M19.8 3.6v5.6h-5.6z"/><path d="M4.2 20.4v-5.6h5.6z"/></svg>)"},
    };
    // Returns a reference to the static table, so later lookups do not copy the SVG data.
    return svgs;
}

}  // namespace

// The lookup is exact and case-sensitive against the keys of the artwork table.
bool IconSet::has(const QString &name) { return artwork().contains(name); }

// Returns a null image for an unknown name or for a size whose width or height is zero or less.
// Otherwise it returns the cached render for this name and size, rendering and caching it first on
// a miss.
QImage IconSet::mask(const QString &name, QSize pixels)
{
    // Shared by every caller and keyed by name plus pixel size, so each distinct size of a symbol
    // is rendered and stored separately.
    static QHash<QString, QImage> cache;
    if (!has(name) || pixels.isEmpty())
        return {};
    // For example, "lock" at 48×48 pixels gives the key "lock@48x48", and the same symbol at 32×32
    // gets an entry of its own.
    const QString key = QStringLiteral("%1@%2x%3").arg(name).arg(pixels.width()).arg(pixels.height());
    const auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;
    // Premultiplied ARGB lets paint() composite the mask directly. The fill with transparency
    // matters: pixels the artwork does not touch keep alpha 0, and the SourceIn fill in paint()
    // relies on that to leave them empty.
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The renderer parses the SVG bytes for this name on every cache miss. Hits never reach this
    // line.
    QSvgRenderer renderer(artwork().value(name));
    // Keeps the artwork's proportions. A non-square pixel size therefore leaves transparent
    // margins instead of stretching the square artwork.
    renderer.setAspectRatioMode(Qt::KeepAspectRatio);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The artwork is rendered into the full image rectangle, in image pixels, so the viewBox maps
    // onto the whole requested size.
    renderer.render(&p, QRectF(QPointF(0, 0), QSizeF(pixels)));
    // Painting is finished before the image is stored and returned, so the cache never holds a
    // half-drawn mask.
    p.end();
    // The cache has no per-entry eviction. Once it holds more than 256 entries it is emptied in
    // one step before the insert. For example, with 257 entries present the next miss clears them
    // all and leaves only the new one, so the cache never holds more than 257.
    if (cache.size() > 256)
        cache.clear();
    // QImage is implicitly shared, so the cache and the caller hold the same pixel data. When
    // paint() draws on its copy, Qt detaches that copy first, and the cached mask stays untinted.
    cache.insert(key, image);
    return image;
}

// The box is in painter coordinates and the brush is positioned in those same coordinates. An
// unknown name or an empty box leaves the painter untouched.
void IconSet::paint(QPainter &painter, const QString &name, const QRectF &box, const QBrush &brush)
{
    // Multiplies the device's pixel ratio by the painter's horizontal scale, so the mask is
    // rendered at the pixel density it will actually land at. For example, a 2× screen with the
    // painter scaled by 1.5 gives 3. Only m11 is read, so the vertical scale is assumed to match
    // it. A painter without a device counts as 1.
    const double dpr = painter.device() ? painter.device()->devicePixelRatioF() * painter.transform().m11() : 1.0;
    // Rounds up so a fractional size does not lose its last pixel row or column. For example, a
    // 16.2-wide box at ratio 2 is 32.4 pixels and becomes 33.
    const QSize pixels(int(std::ceil(box.width() * dpr)), int(std::ceil(box.height() * dpr)));
    QImage tinted = mask(name, pixels);
    // A null mask here means an unknown name or a box that rounds to no pixels.
    if (tinted.isNull())
        return;
    {
        // This painter lives in its own block, so it ends and releases tinted before drawImage
        // reads it.
        QPainter p(&tinted);
        // SourceIn keeps each pixel's coverage alpha and replaces its colour with the brush's. The
        // brush therefore shows only where the symbol is drawn, and antialiased edges keep their
        // partial alpha.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        // The scale and translate map the box's painter coordinates onto the image's pixels, so a
        // gradient or texture brush lines up with where the icon lands and not with the image's
        // origin. For example, for a box at (10,20), 16 wide, at 32 pixels: the scale is 2, the
        // translate is −(10,20), and the point (10,20) falls on pixel 0.
        p.scale(pixels.width() / box.width(), pixels.height() / box.height());
        p.translate(-box.topLeft());
        p.fillRect(box, brush);
    }
    // save() and restore() keep the caller's render hints as they were.
    painter.save();
    // Smooth scaling, because the image carries device pixels and is drawn into a box measured in
    // logical units, which usually means scaling it down.
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(box, tinted);
    painter.restore();
}
