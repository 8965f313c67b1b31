#include "installer/screens/progress_ring.h"

#include "qt/kit/fonts.h"
#include "qt/kit/theme.h"

#include <QConicalGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>
#include <cmath>

namespace {
constexpr int kSide = 150;
constexpr double kStroke = 9;
constexpr int kMotionMs = 250;
}  // namespace

ProgressRing::ProgressRing(QWidget *parent) : QProgressBar(parent), m_motion(new QVariantAnimation(this))
{
    setFixedSize(kSide, kSide);
    setRange(0, 100);
    setValue(0);
    setTextVisible(false);
    setAccessibleName(QStringLiteral("安装进度"));
    m_motion->setDuration(kMotionMs);
    m_motion->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_motion, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_shown = v.toDouble();
        update();
    });
}

int ProgressRing::percent(double progress)
{
    // A small nudge so 0.29 reads 29, not 28, after the multiplication.
    return int(std::floor(std::clamp(progress, 0.0, 1.0) * 100 + 1e-9));
}

double ProgressRing::arcShare(double progress) { return std::max(progress, 0.012); }

void ProgressRing::setProgress(double progress)
{
    setValue(percent(progress));
    m_motion->stop();
    m_motion->setStartValue(m_shown);
    m_motion->setEndValue(progress);
    m_motion->start();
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
    const double share = arcShare(m_shown);
    QPainterPath arc;
    arc.arcMoveTo(ring, 90);
    arc.arcTo(ring, 90, -360 * share);
    QPen glow(Theme::withOpacity(Theme::accent(), 0.3), kStroke + 6, Qt::SolidLine, Qt::RoundCap);
    p.strokePath(arc, glow);
    p.strokePath(arc, arcPen);

    const QFont number = Fonts::rounded(46, Fonts::Weight::Bold);
    const QFont sign = Fonts::system(13, Fonts::Weight::Medium);
    const QString digits = QString::number(value());
    const QFontMetricsF nm(number), sm(sign);
    const double total = nm.ascent() + 2 + sm.height();
    const double top = height() / 2.0 - total / 2;
    const double w = Fonts::tabularWidth(digits, number);
    p.setPen(Qt::white);
    Fonts::drawTabular(p, QPointF(width() / 2.0 - w / 2, top + nm.ascent()), digits, number);
    p.setFont(sign);
    p.setPen(Theme::text3());
    p.drawText(QRectF(0, top + nm.ascent() + 2, width(), sm.height()), Qt::AlignHCenter, QStringLiteral("%"));
}
