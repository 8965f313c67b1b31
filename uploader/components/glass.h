#pragma once

#include <QObject>

class Transition;
class QWidget;

// Gives a card or pane a rounded glass surface behind its content; the highlight adds an accent tint.
class Glass : public QObject
{
    Q_OBJECT

public:
    // Dresses target (which owns the returned object).
    static Glass *apply(QWidget *target, double radius, bool highlight = false);

    double radius() const { return m_radius; }
    bool highlight() const { return m_highlight; }
    // 0…1, eased over 0.25 s after each change of highlight (at once with reduced motion or unseen).
    double highlightAmount() const;
    void setHighlight(bool highlight);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    Glass(QWidget *target, double radius, bool highlight);

    QWidget *m_target;
    double m_radius;
    bool m_highlight;
    Transition *m_fade;
    double m_from;
};
