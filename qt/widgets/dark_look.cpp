/*
 * Sets the application-wide Fusion style, a dark palette and the kit's system font at size 13. The
 * palette is built from theme colours plus a few fixed shades.
 */
#include "qt/widgets/dark_look.h"

#include "qt/kit/fonts.h"
#include "qt/kit/theme.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace DarkLook {

void apply(QApplication &app)
{
    app.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette pal;
    // The text-entry background; alternate rows use it lightened by 15 percent.
    const QColor base(20, 22, 30);
    pal.setColor(QPalette::Window, Theme::bg());
    pal.setColor(QPalette::WindowText, Qt::white);
    pal.setColor(QPalette::Base, base);
    pal.setColor(QPalette::AlternateBase, base.lighter(115));
    pal.setColor(QPalette::Text, Qt::white);
    pal.setColor(QPalette::PlaceholderText, Theme::text3());
    // Buttons and tooltips share one slightly lighter fixed shade, above the window colour.
    pal.setColor(QPalette::Button, QColor(36, 39, 52));
    pal.setColor(QPalette::ButtonText, Qt::white);
    pal.setColor(QPalette::Highlight, Theme::accent());
    pal.setColor(QPalette::HighlightedText, Qt::white);
    pal.setColor(QPalette::ToolTipBase, QColor(36, 39, 52));
    pal.setColor(QPalette::ToolTipText, Qt::white);
    // Disabled text in these three roles takes the dimmer third text colour, so inactive controls
    // read as greyed out.
    pal.setColor(QPalette::Disabled, QPalette::Text, Theme::text3());
    pal.setColor(QPalette::Disabled, QPalette::ButtonText, Theme::text3());
    pal.setColor(QPalette::Disabled, QPalette::WindowText, Theme::text3());
    app.setPalette(pal);
    app.setFont(Fonts::system(13));
}

}  // namespace DarkLook
