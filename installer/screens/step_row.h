#pragma once

#include "installer/core/install_state.h"

#include <QWidget>

class QLabel;

// One row of the step list: a mark (done, current or pending) and the step's title.
class StepRow : public QWidget
{
    Q_OBJECT

public:
    enum class State { Pending = 0, Current = 1, Done = 2 };

    StepRow(Step step, Step current, QWidget *parent = nullptr);
    void setCurrent(Step current);
    State state() const { return m_state; }
    static State stateOf(Step step, Step current);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Step m_step;
    State m_state;
    QLabel *m_title;
};
