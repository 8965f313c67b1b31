#pragma once

#include "qt/kit/transition.h"

#include <QLabel>

class OverflowEffect;

// A label whose text changes with motion: the old text fades out (moving up by travel, when given) while the
// new one fades in (coming up from travel below), both drawn beyond the label's box rather than cut at its
// edges. text() and the accessible name are the new text at once.
class TextSwap : public QLabel
{
    Q_OBJECT

public:
    // travel: how far the texts move, as a share of the label's height (0: they only fade).
    TextSwap(Timing timing, double travel, QWidget *parent = nullptr);

    // Changes the text; without animate, or while nobody sees the label, at once.
    void swapText(const QString &text, bool animate = true);
    QString outgoingText() const { return m_old; }
    // Vertical offset in points and opacity of the old and the new text at progress p.
    double oldOffsetAt(double p) const;
    double newOffsetAt(double p) const;
    static double oldOpacityAt(double p);
    static double newOpacityAt(double p);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void paintTexts(QPainter &painter);
    void repaintAll();

    Transition *m_transition;
    double m_travel;
    QString m_old;
    OverflowEffect *m_overflow = nullptr;
};
