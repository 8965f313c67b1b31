/*
 * Paints the application logo, optionally over a glass disc inside a turning conic-gradient ring.
 * The logo image is loaded once per process; when there is one, an OverflowEffect draws its accent
 * shadow beyond the widget's bounds. While spinning, a FrameClock callback asks for a repaint of
 * the ring's area on each new frame slot, and paintEvent builds the ring gradient at the clock's
 * current angle while the disc and the logo stay unchanged. The logo is scaled once per pixel size
 * and kept in QPixmapCache.
 */
#include "qt/widgets/app_mark.h"

#include "qt/kit/frame_clock.h"
#include "qt/kit/glass_painter.h"
#include "qt/kit/gradient_stops.h"
#include "qt/kit/overflow_effect.h"
#include "qt/kit/shadow_cache.h"
#include "qt/kit/theme.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <cmath>

AppMark::AppMark(double size, bool spinning, QWidget *parent) : QWidget(parent), m_size(size), m_spinning(spinning)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Clicks and hovers pass through to whatever is beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    if (image()) {
        // The effect's margins are as wide as the shadow reaches for a blur of 0.2 × size, so the
        // shadow is not cut off at the widget's edge.
        const double reach = ShadowCache::reach(0.2 * size);
        setGraphicsEffect(new OverflowEffect(
            QMarginsF(reach, reach, reach, reach), [this](QPainter &p) { paintShadow(p); }, this));
    }
    // The ring turns once in 6 s: 12 frames a second move it 5 degrees each.
    if (spinning)
        FrameClock::instance().attach(this, {}, [this](double t) {
            if (FrameClock::nextFrame(t, FrameClock::framesForTurn(6), m_slot))
                update(m_ring.coverage().isEmpty() ? rect() : m_ring.coverage());
        });
}

QString AppMark::bundleLogoPath()
{
    // The executable sits in <bundle>/Contents/MacOS; resources in <bundle>/Contents/Resources.
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources/logo.png"));
}

std::optional<QImage> AppMark::loadImage(const QString &bundleLogoPath, const std::optional<QString> &envPath)
{
    auto load = [](const QString &path) -> std::optional<QImage> {
        // An empty path gives no logo, so TAVO_LOGO set to an empty value means none.
        if (path.isEmpty())
            return std::nullopt;
        QImage img(path);
        if (img.isNull())
            return std::nullopt;
        return img;
    };
    // A bundle file that exists decides alone, even when it does not load.
    if (!bundleLogoPath.isEmpty() && QFileInfo(bundleLogoPath).isFile())
        return load(bundleLogoPath);
    if (envPath)
        return load(*envPath);
    return std::nullopt;
}

const std::optional<QImage> &AppMark::image()
{
    // A function-local static: decided on the first call, so later changes to TAVO_LOGO are not
    // seen.
    static const std::optional<QImage> logo = [] {
        std::optional<QString> env;
        if (qEnvironmentVariableIsSet("TAVO_LOGO"))
            env = qEnvironmentVariable("TAVO_LOGO");
        return loadImage(bundleLogoPath(), env);
    }();
    return logo;
}

double AppMark::extent(double size, bool spinning, bool hasImage)
{
    // The disc is 1.5 × size and the logo box 1.25 × size; size 40 spinning with a logo gives
    // max(60, 50) = 60, and with neither it gives 0.
    return std::max(spinning ? 1.5 * size : 0.0, hasImage ? 1.25 * size : 0.0);
}

QSize AppMark::sizeHint() const
{
    // Rounded up so a fractional side fits: size 33 spinning gives 49.5, so 50.
    const int side = int(std::ceil(extent(m_size, m_spinning, image().has_value())));
    return QSize(side, side);
}

QRectF AppMark::imageRect() const
{
    // Centred in the actual rectangle, so a widget laid out larger keeps the logo in its middle.
    const double side = 1.25 * m_size;
    const QPointF c = QRectF(rect()).center();
    return QRectF(c.x() - side / 2, c.y() - side / 2, side, side);
}

void AppMark::paintShadow(QPainter &painter) const
{
    if (image())
        ShadowCache::drawImage(painter, imageRect(), *image(), QStringLiteral("app-logo"), 0.2 * m_size,
                               Theme::withOpacity(Theme::accent(), 0.5));
}

void AppMark::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF c = QRectF(rect()).center();
    if (m_spinning) {
        // The disc (kept glass) and the ring's shape stay put; only the ring's gradient turns from frame to frame.
        const double d = 1.5 * m_size;
        const QRectF disc(c.x() - d / 2, c.y() - d / 2, d, d);
        GlassLook look;
        look.tint = Theme::withOpacity(Theme::accent(), 0.12);
        GlassPainter::paintRounded(p, disc, d / 2, look);
        // The ring's shape is a 2-wide white stroke inset by 1, so the stroke stays inside the
        // disc; it is given the widget's size and pixel ratio.
        m_ring.ensure(size(), devicePixelRatioF(), [&](QPainter &mp) {
            mp.setBrush(Qt::NoBrush);
            mp.setPen(QPen(Qt::white, 2));
            mp.drawEllipse(disc.adjusted(1, 1, -1, -1));
        });
        // The angle in degrees comes from the clock's phase within the 6 s turn.
        const double turn = FrameClock::phase(FrameClock::instance().now(), 6) * 360;
        const QConicalGradient ring = GradientStops::angular(c,
                                                             {Theme::withOpacity(Theme::accent(), 0), Theme::accent(),
                                                              Theme::accent2(), Theme::withOpacity(Theme::accent(), 0)},
                                                             turn);
        m_ring.paint(p, event->region(), ring);
    }
    // The logo is drawn last, over the disc and the ring.
    if (image())
        drawLogo(p);
}

void AppMark::drawLogo(QPainter &p) const
{
    // Scaled once per size: the ring turns on every frame, the logo does not change.
    const QRectF box = imageRect();
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    // With a rotation or scale, a pixmap sized for device pixels would not match, so the image is
    // drawn directly without the cache.
    if (p.transform().type() > QTransform::TxTranslate) {
        p.drawImage(box, *image());
        return;
    }
    // A 50 × 50 box at ratio 2 gives 100 × 100 pixels and the key kit-logo:100x100.
    const QSize pixels = (box.size() * dpr).toSize();
    const QString key = QStringLiteral("kit-logo:%1x%2").arg(pixels.width()).arg(pixels.height());
    QPixmap pm;
    if (!QPixmapCache::find(key, &pm)) {
        pm = QPixmap::fromImage(image()->scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
        // With the ratio set, drawing at the top-left covers the box in logical units.
        pm.setDevicePixelRatio(dpr);
        QPixmapCache::insert(key, pm);
    }
    p.drawPixmap(box.topLeft(), pm);
}
