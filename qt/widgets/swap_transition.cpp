/*
 * Runs the crossfade overlay. run() stores the outgoing picture, the incoming picture source and a
 * backdrop, covers the parent and starts the transition. Each progress step takes the incoming
 * picture anew and repaints. paintEvent draws the backdrop, then the incoming picture, then the
 * outgoing one, each scaled and faded by progress. Parent resizes keep the overlay covering it. At
 * the end the pictures are dropped and the overlay hides.
 */
#include "qt/widgets/swap_transition.h"

#include "qt/kit/theme.h"

#include <QEvent>
#include <QPainter>
#include <algorithm>

namespace {

void drawScaled(QPainter &p, const QPixmap &picture, const QRectF &area, double scale, double opacity)
{
    // A null picture, such as the incoming one when no source is given, or a fully faded one draws
    // nothing.
    if (picture.isNull() || opacity <= 0)
        return;
    p.save();
    p.setOpacity(opacity);
    // Scales about the area's centre, so the picture shrinks or grows in place.
    p.translate(area.center());
    p.scale(scale, scale);
    p.translate(-area.center());
    p.drawPixmap(area, picture, QRectF(picture.rect()));
    p.restore();
}

}  // namespace

SwapTransition::SwapTransition(Timing timing, QWidget *parent)
    : QWidget(parent), m_transition(new Transition(std::move(timing), this))
{
    m_transition->setObjectName(QStringLiteral("swapMotion"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // The overlay follows the parent's size through this filter, so the constructor needs a
    // non-null parent.
    parent->installEventFilter(this);
    connect(m_transition, &Transition::progressed, this, &SwapTransition::frame);
    connect(m_transition, &Transition::ended, this, [this] {
        // Releases the pixmaps and the picture source once the run ends.
        m_outgoing = m_incoming = m_backdrop = {};
        m_picture = {};
        hide();
    });
    hide();
}

double SwapTransition::outgoingOpacityAt(double p) { return std::clamp(1 - p, 0.0, 1.0); }

double SwapTransition::incomingOpacityAt(double p) { return std::clamp(p, 0.0, 1.0); }

void SwapTransition::run(const QPixmap &outgoing, Picture incoming, Motion motion, const QPixmap &backdrop)
{
    m_outgoing = outgoing;
    m_picture = std::move(incoming);
    m_motion = motion;
    m_backdrop = backdrop;
    setGeometry(parentWidget()->rect());
    raise();
    show();
    m_transition->play(this);
}

void SwapTransition::frame()
{
    // Progress reports that arrive while no run is moving change nothing.
    if (!isRunning())
        return;
    if (m_picture)
        m_incoming = m_picture();
    update();
}

bool SwapTransition::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void SwapTransition::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const double t = progress();
    const QRectF area(rect());
    if (!m_backdrop.isNull())
        p.drawPixmap(area, m_backdrop, QRectF(m_backdrop.rect()));
    else if (!m_incoming.isNull())
        p.fillRect(rect(), Theme::bg());
    // The outgoing picture is drawn last, so at t = 0 it covers the incoming one at full opacity;
    // at t = 0.5 each shows at half opacity.
    drawScaled(p, m_incoming, area, incomingScaleAt(m_motion, t), incomingOpacityAt(t));
    drawScaled(p, m_outgoing, area, outgoingScaleAt(m_motion, t), outgoingOpacityAt(t));
}
