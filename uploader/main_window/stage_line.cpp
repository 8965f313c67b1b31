#include "uploader/main_window/stage_line.h"

#include "qt/kit/easing.h"
#include "qt/kit/fonts.h"
#include "qt/kit/loop_animation.h"
#include "qt/kit/theme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace {
constexpr double kDot = 7;
constexpr double kDotGap = 5;
constexpr double kItemGap = 6;
constexpr double kConnector = 16;
constexpr double kRingScale = 2.4;

QFont titleFont(bool active)
{
    static const QFont regular = Fonts::system(11);
    static const QFont semibold = Fonts::system(11, Fonts::Weight::Semibold);
    return active ? semibold : regular;
}
}  // namespace

StageLine::StageLine(QWidget *parent)
    : QWidget(parent), m_pulse(new LoopAnimation(1200, Easing::easeOut(), false, 0, this))
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    connect(m_pulse, &LoopAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

QList<StageLine::Item> StageLine::steps(bool link)
{
    QList<Item> list{{QStringLiteral("transcode"), QStringLiteral("转码")},
                     {QStringLiteral("upload"), QStringLiteral("上传")},
                     {QStringLiteral("verify"), QStringLiteral("核对")},
                     {QStringLiteral("done"), QStringLiteral("完成")}};
    if (link)
        list.prepend({QStringLiteral("download"), QStringLiteral("下载")});
    return list;
}

QList<StageLine::Step> StageLine::states(bool link, const QString &stageKey, bool running)
{
    const QList<Item> all = steps(link);
    int current = -1;
    for (int i = 0; i < all.size(); ++i) {
        if (all[i].first == stageKey) {
            current = i;
            break;
        }
    }
    const bool finished = stageKey == QLatin1String("done");
    QList<Step> list;
    for (int i = 0; i < all.size(); ++i) {
        if (finished || i < current)
            list.append(Step::Done);
        else if (i == current && running)
            list.append(Step::Active);
        else
            list.append(Step::Pending);
    }
    return list;
}

void StageLine::setJob(bool link, const QString &stageKey, bool running)
{
    const QList<Step> next = states(link, stageKey, running);
    if (next == m_states && link == m_link)
        return;
    m_link = link;
    m_states = next;
    QStringList names;
    const QList<Item> all = steps(link);
    for (int i = 0; i < all.size(); ++i) {
        const QString mark = next[i] == Step::Done     ? QStringLiteral("（已完成）")
                             : next[i] == Step::Active ? QStringLiteral("（进行中）")
                                                       : QString();
        names.append(all[i].second + mark);
    }
    setAccessibleName(names.join(QStringLiteral("、")));
    if (next.contains(Step::Active)) {
        if (m_pulse->state() != QAbstractAnimation::Running)
            m_pulse->start();
    } else {
        m_pulse->stop();
    }
    updateGeometry();
    update();
}

double StageLine::ringScale() const { return 1 + (kRingScale - 1) * m_pulse->value(); }
double StageLine::ringOpacity() const { return 1 - m_pulse->value(); }

int StageLine::lineHeight()
{
    static const int height = int(std::ceil(QFontMetricsF(titleFont(true)).height()));
    return height;
}

QSize StageLine::sizeHint() const
{
    double w = 0;
    const QList<Item> all = steps(m_link);
    for (int i = 0; i < all.size(); ++i) {
        const bool active = i < m_states.size() && m_states[i] == Step::Active;
        w += kDot + kDotGap + QFontMetricsF(titleFont(active)).horizontalAdvance(all[i].second);
        if (i + 1 < all.size())
            w += 2 * kItemGap + kConnector;
    }
    return QSize(int(std::ceil(w)), lineHeight());
}

void StageLine::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QList<Item> all = steps(m_link);
    const double mid = height() / 2.0;
    double x = 0;
    for (int i = 0; i < all.size() && i < m_states.size(); ++i) {
        const Step step = m_states[i];
        const QRectF dot(x, mid - kDot / 2, kDot, kDot);
        p.setPen(Qt::NoPen);
        p.setBrush(step == Step::Done ? Theme::ok() : step == Step::Active ? Theme::accent() : Theme::white(0.12));
        p.drawEllipse(dot);
        if (step == Step::Active) {
            const double s = ringScale();
            const QRectF ring(dot.center() - QPointF(kDot * s / 2, kDot * s / 2), QSizeF(kDot * s, kDot * s));
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(Theme::withOpacity(Theme::accent(), ringOpacity()), s));
            p.drawEllipse(ring.adjusted(s / 2, s / 2, -s / 2, -s / 2));
        }
        x += kDot + kDotGap;
        const QFont font = titleFont(step == Step::Active);
        const QFontMetricsF fm(font);
        p.setFont(font);
        p.setPen(step == Step::Done ? Theme::text2() : step == Step::Active ? QColor(Qt::white) : Theme::text3());
        p.drawText(QPointF(x, mid - fm.height() / 2 + fm.ascent()), all[i].second);
        x += fm.horizontalAdvance(all[i].second);
        if (i + 1 < all.size()) {
            x += kItemGap;
            p.fillRect(QRectF(x, mid - 0.5, kConnector, 1),
                       step == Step::Done ? Theme::withOpacity(Theme::ok(), 0.6) : Theme::white(0.1));
            x += kConnector + kItemGap;
        }
    }
}
