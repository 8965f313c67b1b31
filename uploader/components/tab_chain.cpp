/*
 * members walks the focus chain once round from the group, keeping the group's focusable
 * descendants in chain order. follow links that list after a given widget, one setTabOrder at a
 * time.
 */
#include "uploader/components/tab_chain.h"

#include <QWidget>

namespace TabChain {

QList<QWidget *> members(QWidget *group)
{
    QList<QWidget *> out;
    if (group->focusPolicy() != Qt::NoFocus)
        out.append(group);
    for (QWidget *w = group->nextInFocusChain(); w && w != group; w = w->nextInFocusChain()) {
        if (w->focusPolicy() != Qt::NoFocus && group->isAncestorOf(w))
            out.append(w);
    }
    return out;
}

QWidget *follow(QWidget *after, QWidget *group)
{
    QWidget *last = after;
    for (QWidget *w : members(group)) {
        // Skips a member that is the anchor itself, as when after is the group, so no widget is
        // ordered after itself.
        if (w == last)
            continue;
        QWidget::setTabOrder(last, w);
        last = w;
    }
    return last;
}

}  // namespace TabChain
