#pragma once

#include <QAccessible>
#include <QObject>
#include <QString>
#include <QWidget>

namespace tavo::test {

// The one child of root (a pointer of any kind) of type T whose objectName, or (a widget's) accessible name,
// is name; null when there is none or more than one, so that a name a test relies on stays unique. Tests
// find controls by name, as assistive tools do, and the product headers hand out no member for them.
template <class T = QWidget, class Root> T *namedChild(const Root &root, const QString &name)
{
    const QObject *parent = &*root;
    T *found = nullptr;
    for (T *child : parent->findChildren<T *>()) {
        bool match = child->objectName() == name;
        if (!match) {
            if (auto *widget = qobject_cast<QWidget *>(child)) {
                const QAccessibleInterface *a = QAccessible::queryAccessibleInterface(widget);
                match = a && a->text(QAccessible::Name) == name;
            }
        }
        if (!match)
            continue;
        if (found)
            return nullptr;
        found = child;
    }
    return found;
}

}  // namespace tavo::test
