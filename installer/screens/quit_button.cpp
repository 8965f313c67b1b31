/*
 * Marks buttons with a dynamic property and registers, once per process, an accessibility factory
 * that gives marked buttons their own interface. That interface reports a push button, offers
 * press and focus actions with no key bindings, and turns press into an immediate queued click.
 * Because the click is connected to QCoreApplication::quit, every way of pressing ends the
 * program.
 */
#include "installer/screens/quit_button.h"

#include <QAbstractButton>
#include <QAccessibleActionInterface>
#include <QAccessibleWidget>
#include <QCoreApplication>

namespace {

const char kQuits[] = "tavoQuitButton";

// A push button whose press action clicks at once.
class QuitButtonAccessible : public QAccessibleWidget
{
public:
    explicit QuitButtonAccessible(QAbstractButton *button) : QAccessibleWidget(button, QAccessible::Button)
    {
        addControllingSignal(QStringLiteral("clicked(bool)"));
    }

    QString text(QAccessible::Text t) const override
    {
        // Falls back to the button's own text when no accessible name was set.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return button()->text();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override { return {pressAction(), setFocusAction()}; }
    void doAction(const QString &name) override
    {
        // On the next pass, so the answer to the press goes out before the program ends.
        if (name == pressAction() && button()->isEnabled())
            QMetaObject::invokeMethod(button(), &QAbstractButton::click, Qt::QueuedConnection);
        else if (name == setFocusAction())
            button()->setFocus(Qt::OtherFocusReason);
    }
    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    QAbstractButton *button() const { return static_cast<QAbstractButton *>(widget()); }
};

QAccessibleInterface *factory(const QString &, QObject *object)
{
    if (auto *button = qobject_cast<QAbstractButton *>(object); button && button->property(kQuits).toBool())
        return new QuitButtonAccessible(button);
    return nullptr;
}

}  // namespace

void makeQuitButton(QAbstractButton *button)
{
    // The function-local static runs installFactory only on the first call, however many buttons
    // are made.
    static const bool installed = (QAccessible::installFactory(factory), true);
    Q_UNUSED(installed);
    button->setProperty(kQuits, true);
    QObject::connect(button, &QAbstractButton::clicked, QCoreApplication::instance(), &QCoreApplication::quit);
}
