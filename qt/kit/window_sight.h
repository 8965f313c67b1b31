#pragma once

#include <QObject>
#include <QSet>
#include <QWindow>
#include <memory>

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
    // Shown, not minimised, and its window not exposed yet since it was shown: it is about to be seen. A
    // window that was exposed and no longer is (on another desktop, say) is not.
    bool aboutToBeSeen(const QWidget *widget);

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
    QSet<QWindow *> m_exposedSinceShown;
    std::unique_ptr<CoverWatch> m_covers;
};
