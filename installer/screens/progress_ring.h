#pragma once

#include <QProgressBar>

class QVariantAnimation;

// The installing screen's ring: a track, an arc from the top growing clockwise to the progress (at least
// 0.012 of the circle) and the whole percent in its middle. A progress bar to assistive tools.
class ProgressRing : public QProgressBar
{
    Q_OBJECT

public:
    explicit ProgressRing(QWidget *parent = nullptr);
    void setProgress(double progress);
    double shownProgress() const { return m_shown; }
    // The whole percent shown for progress 0…1.
    static int percent(double progress);
    // The share of the circle the arc covers.
    static double arcShare(double progress);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_shown = 0;
    QVariantAnimation *m_motion;
};
