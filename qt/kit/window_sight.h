#pragma once

#include <QObject>
#include <QSet>
#include <QWindow>
#include <memory>

class QAbstractAnimation;
class QWidget;
class CoverWatch;

// Whether anyone can see a widget: it is shown, and its window is mapped and exposed, not minimised and not
// fully covered by other windows (a screen locker's included; the X server says so). Motion stops while
// nobody can see it, so an unseen window costs nothing.
class WindowSight : public QObject
{
    Q_OBJECT

public:
    static WindowSight &instance();

    bool seen(const QWidget *widget);
    bool seen(QWindow *window);

    // Pauses animation while viewer is unseen and resumes it, where it was, once it is seen again.
    static void follow(QAbstractAnimation *animation, QWidget *viewer);

    // Nothing loops: switched on by TAVO_KIT_STILL=1 in the environment (for measuring what the rest costs)
    // and whenever less motion is asked for (ReducedMotion).
    static bool still();

signals:
    // window may have become seen or unseen.
    void changed(QWindow *window);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    WindowSight();
    ~WindowSight() override;
    void watch(QWindow *window);
    void setCovered(QWindow *window, bool covered);

    friend class CoverWatch;
    QSet<QWindow *> m_watched;
    QSet<QWindow *> m_covered;
    std::unique_ptr<CoverWatch> m_covers;
};
