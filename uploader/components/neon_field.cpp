/*
 * Wraps one input widget in a rounded glass row, follows that widget's keyboard focus through an
 * event filter, and springs a focus amount between 0 and 1 whenever focus changes. Every focused
 * look is blended by that amount: the glass tint, the resting outline fading out, the accent
 * outline and turning ring fading in, the accent shadow drawn through the overflow effect, and the
 * icon going from grey to the gradient. Hover only changes the glass state. The frame clock keeps
 * turning the ring's gradient while the field is focused or the spring has not yet settled near
 * zero.
 */
#include "uploader/components/neon_field.h"

#include "qt/kit/fonts.h"
#include "qt/kit/frame_clock.h"
#include "qt/kit/glass_painter.h"
#include "qt/kit/icon_set.h"
#include "qt/kit/overflow_effect.h"
#include "qt/kit/shadow_cache.h"
#include "qt/kit/spring_animation.h"
#include "qt/kit/theme.h"
#include "uploader/components/rotating_border.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

namespace {
constexpr double kPadding = 14;
constexpr double kIconFrame = 18;
constexpr double kSpacing = 12;
constexpr double kIconSize = 14;
constexpr double kRingWidth = 1.6;

// The spring overshoots, so its value can pass 1 or dip below 0; clamping keeps opacities and
// blends in range.
double unit(double v) { return std::clamp(v, 0.0, 1.0); }
}  // namespace

NeonField::NeonField(const QString &icon, QWidget *content, QWidget *parent)
    : QWidget(parent), m_icon(icon), m_content(content), m_focus(new SpringAnimation(0.3, 0.7, 0, this))
{
    setFixedHeight(int(kHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    auto *row = new QHBoxLayout(this);
    // A left margin of 14 + 18 + 12 = 44 starts the content to the right of the icon frame that
    // paintEvent draws inside the left padding.
    row->setContentsMargins(int(kPadding + kIconFrame + kSpacing), 0, int(kPadding), 0);
    row->setSpacing(0);
    if (content) {
        row->addWidget(content);
        content->setFont(Fonts::system(15));
        QPalette pal = content->palette();
        pal.setColor(QPalette::Text, Qt::white);
        pal.setColor(QPalette::Base, Qt::transparent);
        pal.setColor(QPalette::PlaceholderText, Theme::text3());
        content->setPalette(pal);
        // Removes the line edit's own frame so only the field's outlines show.
        if (auto *edit = qobject_cast<QLineEdit *>(content))
            edit->setFrame(false);
        content->setAttribute(Qt::WA_TranslucentBackground);
        // The filter turns the content's FocusIn and FocusOut into setFocused, and the focus proxy
        // passes focus given to the field on to the content.
        content->installEventFilter(this);
        setFocusProxy(content);
    }
    // Each spring step repaints the field and its overflowing shadow, and refreshes the frame
    // clock so it re-reads its run condition; the effect is installed before the constructor
    // returns, so graphicsEffect() is set by the time the spring first moves.
    connect(m_focus, &SpringAnimation::valueChanged, this, [this] {
        update();
        graphicsEffect()->update();
        FrameClock::instance().refresh(this);
    });
    // The effect's margins are the reach of a 12-point shadow, so the accent glow from paintShadow
    // can spread past the widget's rect.
    const double reach = ShadowCache::reach(12);
    setGraphicsEffect(new OverflowEffect(
        QMarginsF(reach, reach, reach, reach), [this](QPainter &p) { paintShadow(p); }, this));
    // The rotating border runs only while it can be seen.
    FrameClock::instance().attach(
        this, [this] { return m_focused || focusAmount() > 0.001; },
        [this](double t) {
            // The border turns in 2.5 s; at 7 degrees a frame its ring repaints 21 times a second. The focus
            // spring repaints the whole field on its own.
            if (FrameClock::nextFrame(t, FrameClock::framesForTurn(2.5, 7), m_slot))
                update(RotatingBorder::ringRegion(rect(), kRadius, kRingWidth));
        });
}

double NeonField::focusAmount() const { return m_focus->value(); }

void NeonField::setFocused(bool focused)
{
    // Repeated focus events that change nothing return here, so the spring is not restarted.
    if (focused == m_focused)
        return;
    m_focused = focused;
    m_focus->animateTo(focused ? 1 : 0);
    // Wakes the clock at once when focus comes in; after focus leaves, the ring keeps turning
    // until the spring falls to 0.001.
    FrameClock::instance().refresh(this);
    update();
}

bool NeonField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_content) {
        if (event->type() == QEvent::FocusIn)
            setFocused(true);
        else if (event->type() == QEvent::FocusOut)
            setFocused(false);
    }
    // Passes every event on, so the content still handles its own focus.
    return QWidget::eventFilter(watched, event);
}

bool NeonField::event(QEvent *event)
{
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) {
        m_hover = event->type() == QEvent::HoverEnter;
        update();
    }
    return QWidget::event(event);
}

void NeonField::paintShadow(QPainter &painter) const
{
    const double f = unit(focusAmount());
    // No shadow at all while fully unfocused.
    if (f > 0)
        ShadowCache::drawRoundedRect(painter, QRectF(rect()), kRadius, 12,
                                     Theme::withOpacity(Theme::accent(), 0.35 * f));
}

void NeonField::paintEvent(QPaintEvent *event)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(rect());
    const double f = unit(focusAmount());

    GlassLook look;
    // The tint rises with focus: at f = 0.5 the accent is laid on at 0.075 opacity.
    look.tint = Theme::withOpacity(Theme::accent(), 0.15 * f);
    look.interactive = true;
    GlassPainter::paintRounded(p, box, kRadius, look, GlassState{m_hover ? 1.0 : 0.0, 0});

    // Resting stroke fades into the accent stroke as focus comes in. The strokes keep their shapes, so they are
    // laid on from their coverage: stroking a rounded outline this tall goes through Qt's thread pool.
    const QRegion region = event->region();
    const qreal dpr = devicePixelRatioF();
    if (f < 1) {
        // The masks build their coverage once per size and pixel ratio through ensure, so each
        // frame only the brush changes; the 1-point pen is inset half a point so it lies inside
        // the rect.
        m_rest.ensure(size(), dpr, [&](QPainter &mp) {
            mp.setPen(QPen(Qt::white, 1.0));
            mp.drawPath(GlassPainter::roundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), kRadius - 0.5));
        });
        // The resting white fades as 0.18 × (1 − f), for example 0.09 at f = 0.5.
        m_rest.paint(p, region, Theme::white(0.18 * (1 - f)));
    }
    if (f > 0) {
        // The accent edge and the ring share one opacity, f, and are laid over the fading resting
        // stroke.
        p.setOpacity(f);
        m_edge.ensure(size(), dpr, [&](QPainter &mp) {
            mp.setPen(QPen(Qt::white, 1.4));
            mp.drawPath(GlassPainter::roundedRect(box.adjusted(0.7, 0.7, -0.7, -0.7), kRadius - 0.7));
        });
        m_edge.paint(p, region, Theme::accentGradient(box));
        m_ring.ensure(size(), dpr,
                      [&](QPainter &mp) { RotatingBorder::stroke(mp, box, kRadius, kRingWidth, QBrush(Qt::white)); });
        // Only the conical gradient moves with the clock's time; the ring's white coverage is
        // reused.
        m_ring.paint(p, region, RotatingBorder::gradient(box, 2.5, FrameClock::instance().now()));
        p.setOpacity(1);
    }

    // With padding 14, frame 18 and icon 14, the icon sits at x = 16, and in a 46-high field at y
    // = 16.
    const QRectF iconBox(kPadding + (kIconFrame - kIconSize) / 2, (box.height() - kIconSize) / 2, kIconSize, kIconSize);
    if (f < 1) {
        // While f is between 0 and 1 both icons are drawn, the grey one fading out as the gradient
        // one fades in.
        p.setOpacity(1 - f);
        IconSet::paint(p, m_icon, iconBox, Theme::text2());
    }
    if (f > 0) {
        p.setOpacity(f);
        IconSet::paint(p, m_icon, iconBox, Theme::accentGradient(iconBox));
    }
}
