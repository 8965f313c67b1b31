#include "qt/widgets/window_role.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace WindowRole {

namespace {

// A frame while the widget is a window of its own; a widget made without a parent and placed in a layout
// later (its interface made meanwhile and kept) reads as the plain widget it then is.
class WindowAccessible : public QAccessibleWidget
{
public:
    explicit WindowAccessible(QWidget *widget) : QAccessibleWidget(widget, QAccessible::Window) {}
    QAccessible::Role role() const override
    {
        return widget()->isWindow() && widget()->windowType() == Qt::Window ? QAccessible::Window : QAccessible::Client;
    }
};

QAccessibleInterface *factory(const QString &className, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    auto *widget = static_cast<QWidget *>(object);
    // Plain widgets and the programs' own direct subclasses of them, asked for their own class; Qt's widgets
    // (QLineEdit, QComboBox…) keep the interfaces Qt gives them.
    const QMetaObject *meta = object->metaObject();
    const QLatin1String name(meta->className());
    const bool plain = meta == &QWidget::staticMetaObject ||
                       (meta->superClass() == &QWidget::staticMetaObject && !name.startsWith(QLatin1Char('Q')));
    if (!plain || className != name)
        return nullptr;
    if (!widget->isWindow() || widget->windowType() != Qt::Window)
        return nullptr;
    return new WindowAccessible(widget);
}

}  // namespace

void install()
{
    static const bool installed = (QAccessible::installFactory(factory), true);
    Q_UNUSED(installed);
}

}  // namespace WindowRole
