#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

class QWidget;
class FrameTicker;

// The one frame clock of the kit: wall-clock seconds since 2001-01-01 UTC, at most 30 frames a second,
// running only while an attached widget may move (MotionGate), and freezable for tests and screenshots.
class FrameClock : public QObject
{
    Q_OBJECT

public:
    static constexpr int kFramesPerSecond = 30;

    static FrameClock &instance();

    // Seconds since 2001-01-01 00:00:00 UTC, frozen value if frozen.
    double now() const;
    static double wallSeconds();
    // fmod(t, period) / period, in [0, 1) for t ≥ 0.
    static double phase(double t, double period);
    // v minus its integer part, plus 1 when negative: always in [0, 1).
    static double frac(double v);

    // Frames a second something turning once every turnSeconds needs to move at most maxDegrees a frame.
    static int framesForTurn(double turnSeconds, double maxDegrees = 5);
    // The rate at or above fps whose frames all fall on frames of kFramesPerSecond / 2: motions on such rates
    // share their frames, so the window repaints once for all of them.
    static double onGrid(double fps);
    // Whether t falls in a later frame than slot at fps frames a second (wall-clock slots); updates slot.
    static bool nextFrame(double t, double fps, long long &slot);

    void freeze(double t);
    void unfreeze();
    bool isFrozen() const { return m_frozen.has_value(); }

    // What a widget does on a frame at t; by default it repaints itself whole.
    using Repaint = std::function<void(double t)>;
    // Repaints widget on every frame while it can be seen and animating() (when given) says so.
    void attach(QWidget *widget, std::function<bool()> animating = {}, Repaint repaint = {});
    void detach(QWidget *widget);
    // Re-reads whether widget animates; call after changing what animating() depends on.
    void refresh(QWidget *widget);
    bool isRunning() const;
    int activeCount() const { return int(m_active.size()); }

signals:
    void frame(double t);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FrameClock(QObject *parent = nullptr);
    void tick(int driverMs);
    void refreshAll();
    void updateRunning();

    friend class FrameTicker;
    struct Entry {
        QPointer<QWidget> widget;
        std::function<bool()> animating;
        Repaint repaint;
    };
    QHash<QWidget *, Entry> m_entries;
    QHash<QWidget *, bool> m_active;
    FrameTicker *m_ticker = nullptr;
    std::optional<double> m_frozen;
    long long m_lastSlot = -1;
};
