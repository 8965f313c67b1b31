#pragma once

#include <QList>

class QWidget;

// Putting whole groups of widgets into the Tab order. QWidget::setTabOrder moves one widget and leaves its
// children where they were, so a card or a pane built at another time keeps its buttons elsewhere in the
// chain; these move a widget together with everything inside it that takes the focus.
namespace TabChain {

// The widgets of group that take the focus (group itself first when it does), in their Tab order.
QList<QWidget *> members(QWidget *group);
// Puts group's members right after `after`, keeping their own order; returns the last one placed (after
// when group has none).
QWidget *follow(QWidget *after, QWidget *group);

}  // namespace TabChain
