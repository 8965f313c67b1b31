/*
 * Creates the settings line edit. The prompt serves as both placeholder and accessible name, and
 * the style sheet draws the translucent plate with an accent border on focus. The placeholder
 * colour is set through the palette instead.
 */
#include "uploader/components/inline_field.h"

#include "qt/kit/fonts.h"
#include "qt/kit/theme.h"

#include <QLineEdit>

QLineEdit *inlineField(const QString &prompt, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setPlaceholderText(prompt);
    field->setAccessibleName(prompt);
    field->setFont(Fonts::system(13));
    field->setFixedHeight(30);
    field->setStyleSheet(QStringLiteral("QLineEdit { background: rgba(255,255,255,15); color: white;"
                                        " border: 1px solid rgba(255,255,255,20); border-radius: 8px;"
                                        " padding: 0 10px; }"
                                        "QLineEdit:focus { border: 1px solid %1; }")
                             .arg(Theme::accent().name()));
    QPalette pal = field->palette();
    pal.setColor(QPalette::PlaceholderText, Theme::text3());
    field->setPalette(pal);
    return field;
}
