#include "qt/widgets/window_role.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace WindowRole {

namespace {

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    // Plain widgets and the programs' direct subclasses of them; asked once for the object's own class.
    const QMetaObject *meta = object->metaObject();
    const bool plain = meta == &QWidget::staticMetaObject || meta->superClass() == &QWidget::staticMetaObject;
    if (!plain || className != QLatin1String(meta->className()) || widget->windowType() != Qt::Window)
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Window);
}

}  // namespace

void install()
{
    static const bool installed = (QAccessible::installFactory(factory), true);
    Q_UNUSED(installed);
}

}  // namespace WindowRole
