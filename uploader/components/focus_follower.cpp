/*
 * Scrolls a scroll area's vertical bar so that the focused descendant shows with a margin, along
 * with its whole top-level section where asked and where it fits. Focus changes and resizes of the
 * content schedule a follow for the next turn of the event loop, and m_pending merges repeated
 * requests into one. While a mouse button is held, follow installs an application-wide filter and
 * runs again at the release.
 */
#include "uploader/components/focus_follower.h"

#include <QApplication>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <algorithm>
#include <utility>

FocusFollower::FocusFollower(QScrollArea *area) : QObject(area), m_area(area)
{
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // A press gave it: it is under the pointer, where the person looks.
        if (holds(now))
            followSoon(QGuiApplication::mouseButtons() == Qt::NoButton);
    });
    if (QWidget *content = m_area->widget())
        content->installEventFilter(this);
}

bool FocusFollower::holds(const QWidget *widget) const
{
    const QWidget *content = m_area->widget();
    // The scrolled widget itself is excluded: it has no section of its own to show.
    return widget && content && content != widget && content->isAncestorOf(widget);
}

bool FocusFollower::eventFilter(QObject *watched, QEvent *event)
{
    // The content grew or shrank around the focus (a row revealed, a status line filled in).
    if (watched == m_area->widget() && event->type() == QEvent::Resize && holds(QApplication::focusWidget()))
        followSoon(true);
    // Run once the release has reached its control.
    if (m_awaitingRelease && event->type() == QEvent::MouseButtonRelease)
        followSoon(false);
    return QObject::eventFilter(watched, event);
}

void FocusFollower::followSoon(bool wholeSection)
{
    // A request for the section holds until the follow that uses it, even if later requests ask
    // for the control alone.
    m_wholeSection = m_wholeSection || wholeSection;
    if (m_pending)
        return;
    m_pending = true;
    QTimer::singleShot(0, this, [this] {
        m_pending = false;
        follow();
    });
}

// Example: top 0, height 100, content 500, section 50–249 (too tall, so skipped), focus 180–209.
// The bottom 209 ≥ 100 gives top 110; the focus top 180 is not above 110; the result is 110.
int FocusFollower::scrolledTop(int top, int height, int contentHeight, const QRect &focus, const QRect &section)
{
    const auto show = [&](const QRect &r) {
        if (r.bottom() >= top + height)
            top = r.bottom() - height + 1;
        // This runs after the bottom check, so a rectangle taller than the view shows its top.
        if (r.top() < top)
            top = r.top();
    };
    if (section.height() <= height)
        show(section);
    // The control itself wins where the section does not fit.
    show(focus);
    // Content shorter than the view clamps to 0.
    return std::clamp(top, 0, std::max(0, contentHeight - height));
}

void FocusFollower::followAfterTheRelease()
{
    if (m_awaitingRelease)
        return;
    m_awaitingRelease = true;
    qApp->installEventFilter(this);
}

void FocusFollower::follow()
{
    if (QGuiApplication::mouseButtons() != Qt::NoButton)
        return followAfterTheRelease();
    if (m_awaitingRelease) {
        m_awaitingRelease = false;
        qApp->removeEventFilter(this);
    }
    const bool wholeSection = std::exchange(m_wholeSection, false);
    QWidget *focus = QApplication::focusWidget();
    QWidget *content = m_area->widget();
    if (!holds(focus) || !focus->isVisible())
        return;
    const QMargins room(0, kMargin, 0, kMargin);
    const QRect control = QRect(focus->mapTo(content, QPoint()), focus->size()) + room;
    QWidget *section = focus;
    // Climbs to the content's direct child; holds() has ensured focus lies beneath the content, so
    // the loop ends.
    while (section->parentWidget() != content)
        section = section->parentWidget();
    const QRect whole = wholeSection ? section->geometry() + room : control;
    QScrollBar *bar = m_area->verticalScrollBar();
    const int top = scrolledTop(bar->value(), m_area->viewport()->height(), content->height(), control, whole);
    bar->setValue(top);
}
