/*
 * An overlay child that blends a picture of the old screen into the new one. run stores the
 * pictures, covers the parent, raises itself and restarts an eased 0→1 animation whose values
 * trigger repaints. When the animation finishes it drops both pictures and hides, leaving the live
 * screen underneath visible. Mouse events pass through it throughout.
 */
#include "uploader/views/screen_transition.h"

#include "qt/kit/easing.h"
#include "qt/kit/theme.h"

#include <QPainter>
#include <QVariantAnimation>

namespace {

void drawScaled(QPainter &p, const QPixmap &picture, const QRectF &area, double scale, double opacity)
{
    // A null picture or zero opacity draws nothing, so an empty outgoing picture is simply
    // skipped.
    if (picture.isNull() || opacity <= 0)
        return;
    p.save();
    p.setOpacity(opacity);
    // The picture is scaled about the area's centre. At 0.97, a 1000-px-wide area is drawn 970 px
    // wide, 15 px in from each side.
    p.translate(area.center());
    p.scale(scale, scale);
    p.translate(-area.center());
    p.drawPixmap(area, picture, QRectF(picture.rect()));
    p.restore();
}

}  // namespace

ScreenTransition::ScreenTransition(QWidget *parent) : QWidget(parent), m_animation(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_animation->setDuration(kDurationMs);
    m_animation->setEasingCurve(Easing::easeInOut());
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    connect(m_animation, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        m_outgoing = {};
        m_incoming = {};
        hide();
    });
    hide();
}

void ScreenTransition::run(const QPixmap &outgoing, QWidget *incoming, Motion motion)
{
    m_outgoing = outgoing;
    m_motion = motion;
    // The incoming screen is grabbed only when it scales. At scale 1 the live widget underneath
    // shows through as the outgoing picture fades.
    m_incoming = motion.incomingScale != 1 && incoming ? incoming->grab() : QPixmap();
    setGeometry(parentWidget()->rect());
    raise();
    show();
    // Stopping first means a run that is already in progress restarts from 0.
    m_animation->stop();
    m_animation->start();
}

bool ScreenTransition::isRunning() const { return m_animation->state() == QAbstractAnimation::Running; }

// When idle it reports 1.0, the finished state.
double ScreenTransition::progress() const { return isRunning() ? m_animation->currentValue().toDouble() : 1.0; }

void ScreenTransition::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const double t = progress();
    const QRectF area(rect());
    if (!m_incoming.isNull()) {
        // Filling with the background first keeps the live screen underneath from showing through
        // the incoming picture while it is still partly transparent.
        p.fillRect(rect(), Theme::bg());
        // The incoming picture scales from incomingScale to 1 as its opacity rises from 0 to t;
        // for example, at 1.03 and t = 0.5 it is drawn at 1.015 and half opacity.
        drawScaled(p, m_incoming, area, m_motion.incomingScale + (1 - m_motion.incomingScale) * t, t);
    }
    // The outgoing picture scales from 1 towards outgoingScale while its opacity falls as 1 − t.
    drawScaled(p, m_outgoing, area, 1 + (m_motion.outgoingScale - 1) * t, 1 - t);
}
