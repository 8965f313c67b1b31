#pragma once

#include "installer/core/install_state.h"

#include <QColor>
#include <QFont>
#include <QWidget>

class QLabel;
class Transition;

// One row of the step list: a mark (done, current or pending) and the step's title. A change of state springs:
// the done mark grows in from nothing while fading in (and shrinks out the same way), the spinner and the
// pending ring fade across, and the title's colour and weight follow. The accessible name says the new state
// at once.
class StepRow : public QWidget
{
    Q_OBJECT

public:
    enum class State { Pending = 0, Current = 1, Done = 2 };
    static constexpr double kResponse = 0.35;
    static constexpr double kDamping = 0.7;
    // The done mark's scale when it is not there.
    static constexpr double kDoneScaleAway = 0.00001;

    StepRow(Step step, Step current, QWidget *parent = nullptr);
    // Without animate the row shows its new state at once.
    void setCurrent(Step current, bool animate = true);
    State state() const { return m_state; }
    // The state being left while a change moves; the state itself once it has settled.
    State leavingState() const;
    Transition *transition() const { return m_motion; }
    static State stateOf(Step step, Step current);

    // Scale and opacity of the mark of state at progress p of a change, as it comes in or goes out.
    static double markScale(State state, bool incoming, double p);
    static double markOpacity(bool incoming, double p);
    // The title's look in a state.
    static QFont titleFont(State state);
    static QColor titleColor(State state);
    // The title's colour now.
    QColor shownTitleColor() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintMark(QPainter &painter, State state, double scale, double opacity) const;

    Step m_step;
    State m_state;
    State m_leaving;
    QLabel *m_title;
    Transition *m_motion;
};
