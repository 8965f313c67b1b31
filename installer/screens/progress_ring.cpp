/*
 * Draws a circular progress indicator on top of QProgressBar, whose value holds the whole percent
 * for assistive tools. Two eased transitions run side by side: one moves the arc from m_from to
 * m_to, the other rolls the number from m_leaving to m_arriving. setProgress retargets the arc
 * from wherever it is and starts a roll only when none is running. When a roll ends, rollOn starts
 * the next one if the percent has moved again, so each digit change completes.
 */
#include "installer/screens/progress_ring.h"

#include "qt/kit/easing.h"
#include "qt/kit/fonts.h"
#include "qt/kit/number_roll.h"
#include "qt/kit/theme.h"
#include "qt/kit/transition.h"

#include <QConicalGradient>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

namespace {
constexpr int kSide = 150;
constexpr double kStroke = 9;
}  // namespace

ProgressRing::ProgressRing(QWidget *parent)
    : QProgressBar(parent), m_arc(new Transition(Timing::eased(Easing::easeOut(), kMotionSeconds), this)),
      m_number(new Transition(Timing::eased(Easing::easeOut(), kMotionSeconds), this))
{
    m_arc->setObjectName(QStringLiteral("arcMotion"));
    m_number->setObjectName(QStringLiteral("numberMotion"));
    setFixedSize(kSide, kSide);
    setRange(0, 100);
    setValue(0);
    setTextVisible(false);
    setAccessibleName(QStringLiteral("安装进度"));
    connect(m_arc, &Transition::progressed, this, qOverload<>(&QWidget::update));
    connect(m_number, &Transition::progressed, this, qOverload<>(&QWidget::update));
    connect(m_number, &Transition::ended, this, &ProgressRing::rollOn);
}

int ProgressRing::percent(double progress)
{
    // A small nudge so 0.29 reads 29, not 28, after the multiplication.
    return int(std::floor(std::clamp(progress, 0.0, 1.0) * 100 + 1e-9));
}

// A floor of 0.012 of the circle keeps a short arc visible at zero progress.
double ProgressRing::arcShare(double progress) { return std::max(progress, 0.012); }

// m_arc runs from 0 to 1, so halfway through a move from 0.2 to 0.6 the arc shows 0.4.
double ProgressRing::shownProgress() const { return m_from + (m_to - m_from) * m_arc->value(); }

void ProgressRing::setProgress(double progress, bool animate)
{
    if (progress == m_to)
        return;
    // An arc still on its way carries on from where it is.
    m_from = shownProgress();
    m_to = progress;
    // Assistive tools read the new percent at once.
    setValue(percent(progress));
    if (!animate) {
        m_from = m_to;
        // No roll either: both sides of the number show the new percent.
        m_leaving = m_arriving = value();
        m_arc->finish();
        m_number->finish();
        return;
    }
    m_arc->play(this);
    // A roll already under way is left to finish; its end calls rollOn, which picks up this newest
    // value.
    if (!m_number->isMoving())
        rollOn();
}

void ProgressRing::rollOn()
{
    // Nothing left to roll once the number already shows the current percent.
    if (m_arriving == value())
        return;
    m_leaving = m_arriving;
    m_arriving = value();
    m_number->play(this);
}

void ProgressRing::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF ring = QRectF(rect()).adjusted(kStroke / 2, kStroke / 2, -kStroke / 2, -kStroke / 2);
    p.setPen(QPen(Theme::white(0.08), kStroke));
    p.drawEllipse(ring);

    // Angular gradient clockwise from the top: Qt's conical runs counter-clockwise, so mirror it.
    QConicalGradient gradient(ring.center(), 90);
    gradient.setColorAt(0, Theme::accent());
    gradient.setColorAt(0.5, Theme::accent2());
    gradient.setColorAt(1, Theme::accent());
    QPen arcPen(QBrush(gradient), kStroke, Qt::SolidLine, Qt::RoundCap);
    const double share = arcShare(shownProgress());
    QPainterPath arc;
    arc.arcMoveTo(ring, 90);
    // The negative sweep draws clockwise from twelve o'clock; a share of 0.25 sweeps -90 degrees
    // and ends at three o'clock.
    arc.arcTo(ring, 90, -360 * share);
    QPen glow(Theme::withOpacity(Theme::accent(), 0.3), kStroke + 6, Qt::SolidLine, Qt::RoundCap);
    p.strokePath(arc, glow);
    p.strokePath(arc, arcPen);

    const QFont number = Fonts::rounded(46, Fonts::Weight::Bold);
    const QFont sign = Fonts::system(13, Fonts::Weight::Medium);
    const QFontMetricsF nm(number), sm(sign);
    // Centres the number, a 2-pixel gap and the percent sign vertically, as one block.
    const double top = height() / 2.0 - (nm.ascent() + 2 + sm.height()) / 2;
    const double baseline = top + nm.ascent();
    p.setPen(Qt::white);
    NumberRoll::paint(p, QPointF(width() / 2.0, baseline), Qt::AlignHCenter, QString::number(m_leaving),
                      QString::number(m_arriving), m_number->isMoving() ? m_number->value() : 1, number);
    p.setFont(sign);
    p.setPen(Theme::text3());
    p.drawText(QRectF(0, top + nm.ascent() + 2, width(), sm.height()), Qt::AlignHCenter, QStringLiteral("%"));
}
