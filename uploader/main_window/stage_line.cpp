/*
 * Draws a job's stage steps as dots, titles and connectors, and animates each change between two
 * sets of step states. states derives each step's look from the stage key and the failure point.
 * setJob stores the new states beside the look they start from, then plays the Transition or
 * finishes it at once. paintEvent and the colour, weight and position helpers blend each step from
 * fromState to its new state by progress, while a LoopAnimation drives the ring of the active
 * step.
 */
#include "uploader/main_window/stage_line.h"

#include "qt/kit/easing.h"
#include "qt/kit/fonts.h"
#include "qt/kit/loop_animation.h"
#include "qt/kit/theme.h"
#include "qt/kit/transition.h"
#include "uploader/core/text/contract_text.h"
#include "uploader/core/text/stage_labels.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace {
namespace stage = tavo::contract::stage;

// Pixel layout: the dot's diameter, the gap from dot to title, the gap on each side of a connector
// and the connector's length. The ring grows up to kRingScale times the dot, and a state change
// lasts kChangeSeconds.
constexpr double kDot = 7;
constexpr double kDotGap = 5;
constexpr double kItemGap = 6;
constexpr double kConnector = 16;
constexpr double kRingScale = 2.4;
constexpr double kChangeSeconds = 0.3;

// The two fonts are built once and shared by lefts, sizeHint and paintEvent, so positions measured
// for a set of states match what is drawn.
QFont titleFont(bool active)
{
    static const QFont regular = Fonts::system(11);
    static const QFont semibold = Fonts::system(11, Fonts::Weight::Semibold);
    return active ? semibold : regular;
}

QColor dotFor(StageLine::Step step)
{
    switch (step) {
    case StageLine::Step::Done: return Theme::ok();
    case StageLine::Step::Active: return Theme::accent();
    case StageLine::Step::Failed: return Theme::bad();
    case StageLine::Step::Pending: break;
    }
    return Theme::white(0.12);
}

QColor titleFor(StageLine::Step step)
{
    switch (step) {
    case StageLine::Step::Done: return Theme::text2();
    case StageLine::Step::Active: return Qt::white;
    case StageLine::Step::Failed: return Theme::bad();
    case StageLine::Step::Pending: break;
    }
    return Theme::text3();
}

QColor connectorFor(StageLine::Step step)
{
    return step == StageLine::Step::Done ? Theme::withOpacity(Theme::ok(), 0.6) : Theme::white(0.1);
}

StageLine::Item step(std::string_view key)
{
    const QString name = ContractText::name(key);
    return {name, StageLabels::job(name)};
}
}  // namespace

StageLine::StageLine(QWidget *parent)
    : QWidget(parent), m_change(new Transition(Timing::eased(Easing::easeOut(), kChangeSeconds), this)),
      m_pulse(new LoopAnimation(1200, Easing::easeOut(), false, 0, this))
{
    m_change->setObjectName(QStringLiteral("change"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // Both animations only trigger repaints; every painted value is read back from them at paint
    // time.
    connect(m_pulse, &LoopAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    connect(m_change, &Transition::progressed, this, qOverload<>(&QWidget::update));
}

QList<StageLine::Item> StageLine::steps(bool link)
{
    QList<Item> list;
    // A link job gets one extra step in front, so step indexes differ by one between link and file
    // jobs. Every caller rebuilds the list with the same link flag it draws with.
    if (link)
        list.append(step(stage::kDownload));
    for (const std::string_view key : {stage::kTranscode, stage::kUpload, stage::kVerify, stage::kDone})
        list.append(step(key));
    return list;
}

QList<StageLine::Step> StageLine::states(bool link, const QString &stageKey, bool running, const QString &failedAt)
{
    const QList<Item> all = steps(link);
    const auto indexOf = [&all](const QString &key) {
        for (int i = 0; i < all.size(); ++i) {
            if (all[i].first == key)
                return i;
        }
        return -1;
    };
    const int failed = failedAt.isEmpty() ? -1 : indexOf(failedAt);
    // The steps before the one a job failed at are done.
    const int current = failed >= 0 ? failed : indexOf(stageKey);
    // The done stage marks every step Done, unless the job failed. Example, a file job at the
    // upload key while running: current is 1, which gives Done, Active, Pending, Pending. Failed
    // at upload instead, it gives Done, Failed, Pending, Pending, whatever running says. A key
    // matching no step gives -1 and leaves all steps Pending.
    const bool finished = failed < 0 && ContractText::is(stageKey, stage::kDone);
    QList<Step> list;
    for (int i = 0; i < all.size(); ++i) {
        if (finished || i < current)
            list.append(Step::Done);
        else if (i == failed)
            list.append(Step::Failed);
        else if (i == current && running)
            list.append(Step::Active);
        else
            list.append(Step::Pending);
    }
    return list;
}

QString StageLine::currentStep(const QString &stageKey, const QString &stageLabel)
{
    // When several keys carry the same label, the first one the hash iterates wins, and QHash
    // iteration order is unspecified.
    const QHash<QString, QString> &labels = StageLabels::jobTable();
    for (auto it = labels.cbegin(); it != labels.cend(); ++it) {
        if (it.value() != stageLabel)
            continue;
        if (ContractText::is(it.key(), stage::kInit))
            return ContractText::name(stage::kUpload);
        if (ContractText::is(it.key(), stage::kConfig))
            return {};
        return it.key();
    }
    return stageKey;
}

QString StageLine::failedStep(bool link, const QString &stageKey, const QString &stageLabel)
{
    if (stageLabel.isEmpty())
        return {};
    const QString step = currentStep(stageKey, stageLabel);
    // An empty step, from the config label, counts as failing at the first step: download for a
    // link job, transcode for a file job.
    return step.isEmpty() ? steps(link).constFirst().first : step;
}

void StageLine::setJob(bool link, const QString &stageKey, bool running, bool animate, const QString &failedAt)
{
    const QList<Step> next = states(link, stageKey, running, failedAt);
    // The key is stored before the early return, so the next call's keyChanged compares against
    // the latest key even when the states stayed the same.
    const bool keyChanged = stageKey != m_key;
    m_key = stageKey;
    if (next == m_states && link == m_link)
        return;
    // The change starts from the row as last drawn: a job's fields change one by one (its state, then its
    // stage), and the row moves from how it looked before them all. Mid-change it goes on from where the last
    // change was going.
    const QList<Step> from = m_change->isMoving() ? m_states : m_painted;
    // Only an animated call with a new key, the same link flag, an equal step count and a real
    // difference moves. Anything else lands on the new look at once through finish.
    const bool moves = animate && keyChanged && link == m_link && from.size() == next.size() && from != next;
    m_from = from;
    m_link = link;
    m_states = next;
    QStringList names;
    // The step under way or failed leads the name, so a screen reader says it first.
    QString lead;
    const QList<Item> all = steps(link);
    for (int i = 0; i < all.size(); ++i) {
        // A failed job has no Active step, because current equals failed, so lead names at most
        // one step.
        const QString mark = next[i] == Step::Done     ? QStringLiteral("（已完成）")
                             : next[i] == Step::Active ? QStringLiteral("（进行中）")
                             : next[i] == Step::Failed ? QStringLiteral("（失败）")
                                                       : QString();
        names.append(all[i].second + mark);
        if (next[i] == Step::Active)
            lead = QStringLiteral("正在%1：").arg(all[i].second);
        else if (next[i] == Step::Failed)
            lead = QStringLiteral("%1失败：").arg(all[i].second);
    }
    setAccessibleName(lead + names.join(QStringLiteral("、")));
    if (moves)
        m_change->play(this);
    else
        m_change->finish();
    // The pulse is started only when not already running, so a repeat call does not make the
    // ring's cycle jump back.
    if (next.contains(Step::Active)) {
        if (m_pulse->state() != QAbstractAnimation::Running)
            m_pulse->start();
    } else {
        m_pulse->stop();
    }
    updateGeometry();
    update();
}

// At rest progress is 1, so every blend below yields exactly the new state's value.
double StageLine::progress() const { return m_change->isMoving() ? m_change->value() : 1; }

StageLine::Step StageLine::fromState(int i) const
{
    // The step the status names shows as active from the start: only the old look fades.
    if (!m_change->isMoving() || i >= m_from.size() || m_states.value(i) == Step::Active)
        return m_states.value(i);
    return m_from[i];
}

QList<StageLine::Step> StageLine::fromStates() const
{
    QList<Step> list;
    for (int i = 0; i < m_states.size(); ++i)
        list.append(fromState(i));
    return list;
}

QColor StageLine::dotColor(int i) const
{
    return Theme::mix(dotFor(fromState(i)), dotFor(m_states.value(i)), progress());
}

QColor StageLine::titleColor(int i) const
{
    return Theme::mix(titleFor(fromState(i)), titleFor(m_states.value(i)), progress());
}

QColor StageLine::connectorColor(int i) const
{
    return Theme::mix(connectorFor(fromState(i)), connectorFor(m_states.value(i)), progress());
}

double StageLine::titleWeight(int i) const
{
    const double from = fromState(i) == Step::Active ? 1 : 0;
    const double to = m_states.value(i) == Step::Active ? 1 : 0;
    return from + (to - from) * progress();
}

QList<double> StageLine::lefts(const QList<Step> &states) const
{
    QList<double> list;
    double x = 0;
    const QList<Item> all = steps(m_link);
    for (int i = 0; i < all.size(); ++i) {
        list.append(x);
        const bool active = i < states.size() && states[i] == Step::Active;
        // Each step advances by dot, gap and its title width in the weight its state gives, then
        // by a connector and its two gaps, even after the last step. sizeHint leaves that trailing
        // part out.
        x += kDot + kDotGap + QFontMetricsF(titleFont(active)).horizontalAdvance(all[i].second);
        x += 2 * kItemGap + kConnector;
    }
    return list;
}

double StageLine::ringShare(int i) const { return m_states.value(i) == Step::Active ? 1 : 0; }

// As the pulse value goes from 0 to 1, the ring scales from 1 to 2.4 dot widths and fades from
// opaque to clear. At a value of 0.5 it is 1.7 wide and half opaque.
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
    // The painted states are recorded only at rest, so setJob can start the next change from what
    // was last shown when no change is running.
    if (!m_change->isMoving())
        m_painted = m_states;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QList<Item> all = steps(m_link);
    const double mid = height() / 2.0;
    const double t = progress();
    // A title that turns semibold grows wider; the steps after it glide to their new places.
    const QList<double> to = lefts(m_states);
    const QList<double> from = t < 1 ? lefts(fromStates()) : to;
    for (int i = 0; i < all.size() && i < m_states.size(); ++i) {
        const double x = from[i] + (to[i] - from[i]) * t;
        const QRectF dot(x, mid - kDot / 2, kDot, kDot);
        p.setPen(Qt::NoPen);
        p.setBrush(dotColor(i));
        p.drawEllipse(dot);
        // The ring pulses on the active step alone: a step that stops being active gives it up at once.
        const double ring = ringShare(i);
        if (ring > 0) {
            const double s = ringScale();
            const QRectF box(dot.center() - QPointF(kDot * s / 2, kDot * s / 2), QSizeF(kDot * s, kDot * s));
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(Theme::withOpacity(Theme::accent(), ringOpacity() * ring), s));
            // The pen is s wide and centred on the path, so shrinking the box by s/2 on each side
            // keeps the stroke's outer edge on the scaled box.
            p.drawEllipse(box.adjusted(s / 2, s / 2, -s / 2, -s / 2));
        }
        const double textX = x + kDot + kDotGap;
        const QColor color = titleColor(i);
        const double weight = titleWeight(i);
        // The weight cross-fades: the regular title fades out as the semibold one fades in, or back.
        for (const bool active : {false, true}) {
            const double share = active ? weight : 1 - weight;
            if (share <= 0)
                continue;
            const QFont font = titleFont(active);
            const QFontMetricsF fm(font);
            p.setFont(font);
            // Each weight draws with its share of the colour's own alpha, so a title halfway
            // through draws both fonts at about half strength.
            p.setPen(Theme::withOpacity(color, color.alphaF() * share));
            p.drawText(QPointF(textX, mid - fm.height() / 2 + fm.ascent()), all[i].second);
        }
        if (i + 1 < all.size()) {
            // The connector ends kItemGap before the next dot, at that dot's position at the same
            // progress, so it slides along when an earlier title widens.
            const double end = from[i + 1] + (to[i + 1] - from[i + 1]) * t;
            p.fillRect(QRectF(end - kItemGap - kConnector, mid - 0.5, kConnector, 1), connectorColor(i));
        }
    }
}
