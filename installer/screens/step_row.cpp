/*
 * Draws one step-list row and animates its changes of state. StepRow keeps the state it shows and
 * the state it is leaving, and one spring Transition moves between them. Each progress step
 * repaints the row, whose paintEvent crosses the two marks, and the StepTitle label, which reads
 * the row's transition and colour to cross the two title faces. When the motion ends, m_leaving
 * catches up with m_state, so leavingState, the title and the frame clock's spinner test all
 * settle. The FrameClock attachment keeps repainting while either state is Current, which is what
 * turns the spinner.
 */
#include "installer/screens/step_row.h"

#include "installer/screens/symbols.h"
#include "qt/kit/fonts.h"
#include "qt/kit/frame_clock.h"
#include "qt/kit/theme.h"
#include "qt/kit/transition.h"
#include "qt/widgets/bare_layout.h"
#include "qt/widgets/swap_transition.h"
#include "qt/widgets/text_color.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QStyle>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kMark = 20;
constexpr double kSpinnerPeriod = 1.0;

// The title follows its row's change: the colour moves across, and the heavier face fades in over the lighter
// one (or out of it), as the faces have no weights in between.
class StepTitle : public QLabel
{
public:
    StepTitle(const QString &text, const StepRow *row, QWidget *parent) : QLabel(text, parent), m_row(row)
    {
        setTextFormat(Qt::PlainText);
        setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // Wide enough for the heavier face in every state, so neither face is cut while they cross.
        const QFontMetricsF heavy(StepRow::titleFont(StepRow::State::Current));
        // One pixel more than the rounded-up advance leaves room for rounding when the heavier
        // face is drawn over the lighter one.
        setMinimumWidth(int(std::ceil(heavy.horizontalAdvance(text))) + 1);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        const StepRow::State from = m_row->leavingState();
        const StepRow::State to = m_row->state();
        // leavingState returns the current state once the motion stops, so a settled row takes the
        // plain QLabel path.
        if (from == to) {
            QLabel::paintEvent(event);
            return;
        }
        QPainter p(this);
        // The spring overshoots, so the value is clamped before it is used as an opacity.
        const double t = std::clamp(m_row->transition()->value(), 0.0, 1.0);
        QPalette look = palette();
        look.setColor(foregroundRole(), m_row->shownTitleColor());
        auto draw = [&](StepRow::State face, double opacity) {
            p.setOpacity(opacity);
            p.setFont(StepRow::titleFont(face));
            style()->drawItemText(&p, contentsRect(), int(alignment()), look, isEnabled(), text(), foregroundRole());
        };
        const bool heavierNow = to == StepRow::State::Current;
        const bool heavierBefore = from == StepRow::State::Current;
        // Pending to Done (or back) uses the Regular face on both sides, so one draw is enough;
        // the colour still blends through shownTitleColor.
        if (heavierNow == heavierBefore) {
            draw(to, 1);
            return;
        }
        // The Regular face is drawn opaque underneath and the Semibold face on top. For example,
        // at t 0.4 while becoming Current, Semibold shows at 0.4; while leaving Current, it shows
        // at 0.6.
        draw(heavierNow ? from : to, 1);
        draw(heavierNow ? to : from, heavierNow ? t : 1 - t);
    }

private:
    const StepRow *m_row;
};

}  // namespace

StepRow::StepRow(Step step, Step current, QWidget *parent)
    : QWidget(parent), m_step(step), m_state(stateOf(step, current)), m_leaving(m_state),
      m_motion(new Transition(Timing::spring(kResponse, kDamping), this))
{
    auto *row = BareLayout::hbox(this, 12);
    row->addSpacing(kMark + 12);  // a spacer gets no layout spacing of its own
    m_title = new StepTitle(stepTitle(step), this, this);
    row->addWidget(m_title);
    row->addStretch();
    setMinimumHeight(kMark);
    connect(m_motion, &Transition::progressed, this, [this] {
        update();
        m_title->update();
    });
    // Setting m_leaving to m_state here ends both the crossfade and the spinner-visibility test.
    // The frame clock is refreshed so that a row that is no longer Current stops asking for
    // frames.
    connect(m_motion, &Transition::ended, this, [this] {
        m_leaving = m_state;
        FrameClock::instance().refresh(this);
        update();
        m_title->update();
    });
    // The spinner turns while it shows, also while it fades out.
    FrameClock::instance().attach(this,
                                  [this] { return m_state == State::Current || leavingState() == State::Current; });
    // m_state was already set from current, so this call finds no change and only sets the title's
    // font, colour and accessible name.
    setCurrent(current);
}

StepRow::State StepRow::stateOf(Step step, Step current)
{
    // Steps compare by their enum order. With current Copy, a step that comes before Copy is Done,
    // Copy itself is Current, and every later step is Pending.
    if (int(step) < int(current))
        return State::Done;
    return step == current ? State::Current : State::Pending;
}

StepRow::State StepRow::leavingState() const { return m_motion->isMoving() ? m_leaving : m_state; }

double StepRow::markScale(State state, bool incoming, double p)
{
    // The done mark grows from nothing or shrinks to it; the others keep their size.
    const double away = state == State::Done ? kDoneScaleAway : 1;
    // Only Done uses an away scale, 0.00001, so coming in at p 0.5 it is drawn at about half size.
    // The other marks pass 1 on both sides and never scale.
    return incoming ? SwapTransition::incomingScaleAt({1, away}, p) : SwapTransition::outgoingScaleAt({away, 1}, p);
}

double StepRow::markOpacity(bool incoming, double p)
{
    return incoming ? SwapTransition::incomingOpacityAt(p) : SwapTransition::outgoingOpacityAt(p);
}

QFont StepRow::titleFont(State state)
{
    return Fonts::system(13.5, state == State::Current ? Fonts::Weight::Semibold : Fonts::Weight::Regular);
}

QColor StepRow::titleColor(State state) { return state == State::Pending ? Theme::text3() : QColor(Qt::white); }

QColor StepRow::shownTitleColor() const
{
    if (!m_motion->isMoving())
        return titleColor(m_state);
    // While the row moves, the colour blends from the leaving state's colour to the new state's by
    // the motion's value.
    return Theme::mix(titleColor(m_leaving), titleColor(m_state), m_motion->value());
}

void StepRow::setCurrent(Step current, bool animate)
{
    const State next = stateOf(m_step, current);
    const bool changed = next != m_state;
    // m_leaving is updated only on a real change, so repeating the same step neither restarts nor
    // disturbs a change that is already moving.
    if (changed)
        m_leaving = m_state;
    m_state = next;
    m_title->setFont(titleFont(m_state));
    TextColor::set(m_title, titleColor(m_state));
    // Indexed by the State value, so this order has to match Pending = 0, Current = 1, Done = 2.
    const char *states[] = {"未开始", "进行中", "已完成"};
    setAccessibleName(stepTitle(m_step) + QStringLiteral("：") + QString::fromUtf8(states[int(m_state)]));
    // Without animate, the motion is finished at once so that paintEvent draws only the new state.
    if (changed && animate)
        m_motion->play(this);
    else if (changed)
        m_motion->finish();
    // The spinner test depends on m_state, so the frame clock has to re-read it after every call.
    FrameClock::instance().refresh(this);
    update();
}

void StepRow::paintMark(QPainter &p, State state, double scale, double opacity) const
{
    // A mark that is fully faded or shrunk to nothing is skipped instead of being drawn invisibly.
    if (opacity <= 0 || scale <= 0)
        return;
    const QRectF mark(0, (height() - kMark) / 2.0, kMark, kMark);
    p.save();
    // Multiplying keeps any opacity the painter already has. The cap stops an overshooting value
    // from going above 1.
    p.setOpacity(p.opacity() * std::min(opacity, 1.0));
    p.translate(mark.center());
    p.scale(scale, scale);
    p.translate(-mark.center());
    switch (state) {
    case State::Done:
        Symbols::paint(p, QStringLiteral("checkmark.circle.fill"), mark.adjusted(1.5, 1.5, -1.5, -1.5), Theme::ok());
        break;
    case State::Current: {
        // The small indeterminate spinner: twelve spokes fading behind the leading one.
        const double turn = FrameClock::phase(FrameClock::instance().now(), kSpinnerPeriod);
        // The leading spoke, 0 to 11, is taken from the phase of a one-second turn. The % 12 keeps
        // the index in range if the phase ever reaches 1.
        const int lead = int(turn * 12) % 12;
        p.translate(mark.center());
        for (int i = 0; i < 12; ++i) {
            // Age counts how far each spoke trails the leader. For lead 3 and spoke 5, age is (3 −
            // 5 + 12) % 12 = 10, giving opacity 1 − 10/13 ≈ 0.23; the leader itself gets 1.
            const int age = (lead - i + 12) % 12;
            p.setPen(QPen(Theme::withOpacity(Theme::accent2(), 1.0 - age / 13.0), 1.8, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(0, -4.5), QPointF(0, -8));
            // Twelve turns of 30° each bring the painter all the way round, which puts the leader
            // in its place for the next frame.
            p.rotate(30);
        }
        break;
    }
    case State::Pending:
        p.setPen(QPen(Theme::white(0.22), 1.5));
        p.drawEllipse(mark.center(), 6.5, 6.5);
        break;
    }
    p.restore();
}

void StepRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // When there is no change in flight, only the current mark is drawn, at full size and opacity.
    if (!m_motion->isMoving() || m_leaving == m_state) {
        paintMark(p, m_state, 1, 1);
        return;
    }
    const double t = m_motion->value();
    // Both marks are drawn at the same t: the leaving one goes out and the new one comes in over
    // it.
    paintMark(p, m_leaving, markScale(m_leaving, false, t), markOpacity(false, t));
    paintMark(p, m_state, markScale(m_state, true, t), markOpacity(true, t));
}
