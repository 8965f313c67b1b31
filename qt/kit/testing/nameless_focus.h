#pragma once

#include <QAccessible>
#include <QStringList>
#include <QWidget>

namespace tavo::test {

// The class names of root's shown widgets that Tab reaches but assistive tools hear no name for.
inline QStringList namelessFocusable(QWidget *root)
{
    QStringList out;
    for (QWidget *w : root->findChildren<QWidget *>())
        if (w->isVisible() && (w->focusPolicy() & Qt::TabFocus) &&
            QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name).isEmpty())
            out << QString::fromLatin1(w->metaObject()->className());
    return out;
}

}  // namespace tavo::test
