#pragma once

#include <QWidget>

class Transition;

// The big mark of the last two screens: the done badge (halo, green glass disc, check mark) that pops in,
// or the red warning triangle with its glow.
class StatusBadge : public QWidget
{
    Q_OBJECT

public:
    enum class Kind { Done, Failed };
    static constexpr double kPopResponse = 0.6;
    static constexpr double kPopDamping = 0.55;
    static constexpr double kPopScaleFrom = 0.3;

    explicit StatusBadge(Kind kind, QWidget *parent = nullptr);
    // How far the done badge has popped: 0 before, 1 once it is in (a spring, so it passes 1 on the way).
    double pop() const;
    // The badge's scale and opacity at pop p.
    static double scaleAt(double p) { return kPopScaleFrom + (1 - kPopScaleFrom) * p; }
    static double opacityAt(double p);
    // Pops the done badge in, once.
    void startPop();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Kind m_kind;
    Transition *m_pop;
    bool m_popped = false;
};
