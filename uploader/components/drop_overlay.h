#pragma once

#include <QWidget>

class LoopAnimation;

// The frame with marching dashes and "松开加入队列" shown while files or links are dragged over the window.
// It never takes pointer events from the window beneath.
class DropOverlay : public QWidget
{
    Q_OBJECT

public:
    static constexpr double kRadius = 20;
    static constexpr double kDashPeriod = 18;

    explicit DropOverlay(QWidget *parent = nullptr);

    // Dash phase in points, 0 → −18 every second.
    double phase() const;
    // The whole overlay's opacity, for fading it in and out.
    double opacity() const { return m_opacity; }
    void setOpacity(double opacity);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    LoopAnimation *m_march;
    double m_opacity = 1;
};
