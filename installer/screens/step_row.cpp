#include "installer/screens/step_row.h"

#include "installer/screens/labels.h"
#include "installer/screens/symbols.h"
#include "qt/kit/fonts.h"
#include "qt/kit/frame_clock.h"
#include "qt/kit/theme.h"
#include "qt/widgets/text_color.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <cmath>

namespace {
constexpr int kMark = 20;
constexpr double kSpinnerPeriod = 1.0;
}  // namespace

StepRow::StepRow(Step step, Step current, QWidget *parent)
    : QWidget(parent), m_step(step), m_state(stateOf(step, current))
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addSpacing(kMark + 12);  // a spacer gets no layout spacing of its own
    m_title = Labels::centred(stepTitle(step), Fonts::system(13.5), Qt::white, this);
    m_title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(m_title);
    row->addStretch();
    setMinimumHeight(kMark);
    FrameClock::instance().attach(this, [this] { return m_state == State::Current; });
    setCurrent(current);
}

StepRow::State StepRow::stateOf(Step step, Step current)
{
    if (int(step) < int(current))
        return State::Done;
    return step == current ? State::Current : State::Pending;
}

void StepRow::setCurrent(Step current)
{
    m_state = stateOf(m_step, current);
    const bool isCurrent = m_state == State::Current;
    m_title->setFont(Fonts::system(13.5, isCurrent ? Fonts::Weight::Semibold : Fonts::Weight::Regular));
    TextColor::set(m_title, m_state == State::Pending ? Theme::text3() : QColor(Qt::white));
    const char *states[] = {"未开始", "进行中", "已完成"};
    setAccessibleName(stepTitle(m_step) + QStringLiteral("：") + QString::fromUtf8(states[int(m_state)]));
    FrameClock::instance().refresh(this);
    update();
}

void StepRow::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF mark(0, (height() - kMark) / 2.0, kMark, kMark);
    switch (m_state) {
    case State::Done:
        Symbols::paint(p, QStringLiteral("checkmark.circle.fill"), mark.adjusted(1.5, 1.5, -1.5, -1.5), Theme::ok());
        break;
    case State::Current: {
        // The small indeterminate spinner: twelve spokes fading behind the leading one.
        const double turn = FrameClock::phase(FrameClock::instance().now(), kSpinnerPeriod);
        const int lead = int(turn * 12) % 12;
        p.translate(mark.center());
        for (int i = 0; i < 12; ++i) {
            const int age = (lead - i + 12) % 12;
            p.setPen(QPen(Theme::withOpacity(Theme::accent2(), 1.0 - age / 13.0), 1.8, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(0, -4.5), QPointF(0, -8));
            p.rotate(30);
        }
        break;
    }
    case State::Pending:
        p.setPen(QPen(Theme::white(0.22), 1.5));
        p.drawEllipse(mark.center(), 6.5, 6.5);
        break;
    }
}
