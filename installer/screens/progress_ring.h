#pragma once

#include <QProgressBar>

class Transition;

// The installing screen's ring: a track, an arc from the top growing clockwise to the progress (at least
// 0.012 of the circle) and the whole percent in its middle. A progress bar to assistive tools, which read the
// new percent at once while the arc eases to it and its changed digits roll in.
class ProgressRing : public QProgressBar
{
    Q_OBJECT

public:
    static constexpr double kMotionSeconds = 0.25;

    explicit ProgressRing(QWidget *parent = nullptr);
    // Without animate the ring shows progress at once.
    void setProgress(double progress, bool animate = true);
    // The progress the arc shows now.
    double shownProgress() const;
    // The percents rolling out and in while the number changes; a change that comes while one rolls waits for
    // it, so each digit rolls whole.
    int leavingPercent() const { return m_leaving; }
    int arrivingPercent() const { return m_arriving; }
    // The whole percent shown for progress 0…1.
    static int percent(double progress);
    // The share of the circle the arc covers.
    static double arcShare(double progress);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void rollOn();

    double m_from = 0;
    double m_to = 0;
    int m_leaving = 0;
    int m_arriving = 0;
    Transition *m_arc;
    Transition *m_number;
};
