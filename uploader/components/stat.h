#pragma once

#include <QColor>
#include <QWidget>

class LoopAnimation;
class SpringAnimation;

// A header counter: a coloured dot (optionally breathing), a label and a number that rolls when it changes.
class Stat : public QWidget
{
    Q_OBJECT

public:
    Stat(const QString &label, int value, const QColor &color, bool pulse, QWidget *parent = nullptr);

    int value() const { return m_value; }
    void setValue(int value);
    bool pulse() const { return m_pulse; }
    // Starts or stops the breathing, as when the view came on screen with that flag.
    void setPulse(bool pulse);
    // Breathing state 0…1 (the on state, eased in and out every 0.9 s).
    double breath() const;
    // Scale and glow radius of the dot now.
    double dotScale() const;
    double dotGlow() const;
    // Progress of the roll from the previous number to the current one, 0…1.
    double rollProgress() const;

    QSize sizeHint() const override;

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void installGlow();
    void paintGlow(QPainter &painter) const;
    QRectF dotRect() const;
    void paintNumber(QPainter &painter, double x, double baseline) const;

    QString m_label;
    int m_value;
    int m_previous;
    QColor m_color;
    bool m_pulse;
    LoopAnimation *m_breath;
    SpringAnimation *m_roll;
};
