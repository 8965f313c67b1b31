/*
 * Binds both Return and the keypad Enter on the screen to a click of the button; the shortcuts
 * fire while focus is anywhere inside the screen.
 */
#include "installer/screens/default_button.h"

#include <QAbstractButton>
#include <QShortcut>

void makeDefaultButton(QWidget *screen, QAbstractButton *button)
{
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter}) {
        auto *shortcut = new QShortcut(QKeySequence(key), screen);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        QObject::connect(shortcut, &QShortcut::activated, button, &QAbstractButton::click);
    }
}
