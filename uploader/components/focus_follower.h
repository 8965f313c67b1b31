#pragma once

#include <QObject>
#include <QRect>

class QScrollArea;
class QWidget;

// Keeps the keyboard focus inside a scroll area on screen however it arrives: by Tab from outside, by
// Shift+Tab from below, by a click or by the program's own move; QScrollArea itself follows only Tab
// pressed inside it. It keeps the focused control there while what is around it grows, and shows the
// control's whole section (the scrolled widget's child that holds it) where that fits, so rows a switch
// or a typed text reveals come into view with it. Nothing moves while a mouse button is held, so a click
// ends where it began; a control a click gave the focus to is shown alone, scrolled no further than it is
// cut off, so it stays under the pointer for the next click.
class FocusFollower : public QObject
{
    Q_OBJECT

public:
    // Room around the control, so its focus ring and a little of what surrounds it show too.
    static constexpr int kMargin = 6;

    explicit FocusFollower(QScrollArea *area);

    // The scroll position that shows `focus` (and, where it fits, `section`) from `top` on, in a view of
    // `height` over content of `contentHeight`; both rectangles in the content's coordinates.
    static int scrolledTop(int top, int height, int contentHeight, const QRect &focus, const QRect &section);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool holds(const QWidget *widget) const;
    // Once the layout has settled: the content's geometry and the scroll range are current only then.
    void followSoon(bool wholeSection);
    void follow();
    void followAfterTheRelease();

    QScrollArea *m_area;
    bool m_pending = false;
    bool m_wholeSection = false;
    bool m_awaitingRelease = false;
};
