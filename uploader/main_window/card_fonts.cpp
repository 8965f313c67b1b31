#include "uploader/main_window/card_fonts.h"

#include "uploader/kit/fonts.h"

#include <QLabel>

namespace CardFonts {

QFont mono(double points, bool semibold)
{
    QFont font = Fonts::system(points, semibold ? Fonts::Weight::Semibold : Fonts::Weight::Regular);
    font.setFamilies({QStringLiteral("Noto Sans Mono CJK SC"), QStringLiteral("DejaVu Sans Mono")});
    return font;
}

void dress(QLabel *label, const QFont &font, const QColor &color)
{
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    recolor(label, color);
}

void recolor(QLabel *label, const QColor &color)
{
    QPalette palette = label->palette();
    if (palette.color(QPalette::WindowText) == color && label->foregroundRole() == QPalette::WindowText)
        return;
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    // Inside the list's viewport a label would take the viewport's Text role.
    label->setForegroundRole(QPalette::WindowText);
}

}  // namespace CardFonts
