#pragma once

#include <QAbstractButton>

class FocusRing;
class QVariantAnimation;

// A labelled on/off switch: the label (a kit symbol and a text) followed by a small switch in the
// accent colour. Space toggles it; over accessibility it is a checkable button named by its text.
class SwitchToggle : public QAbstractButton
{
    Q_OBJECT

public:
    static constexpr double kTrackWidth = 32;
    static constexpr double kTrackHeight = 18;

    SwitchToggle(const QString &symbol, const QString &text, QWidget *parent = nullptr);

    // Sets the state from the bound value without emitting toggled.
    void setCheckedQuietly(bool checked);
    // 0 off … 1 on, easing between them.
    double knob() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRectF trackRect() const;

    QString m_symbol;
    QVariantAnimation *m_knob;
    FocusRing *m_ring;
};
