#pragma once

#include <QWidget>

class SpringAnimation;

// The big mark of the last two screens: the done badge (halo, green glass disc, check mark) that pops in,
// or the red warning triangle with its glow.
class StatusBadge : public QWidget
{
    Q_OBJECT

public:
    enum class Kind { Done, Failed };
    explicit StatusBadge(Kind kind, QWidget *parent = nullptr);
    // The done badge's size and opacity factor: 0.3 and 0 before the pop, 1 after.
    double pop() const;
    void startPop();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Kind m_kind;
    SpringAnimation *m_pop;
};
