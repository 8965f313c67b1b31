/*
 * Builds a system font at the given size and weight, then sets its family list to two monospaced
 * faces, tried in order.
 */
#include "uploader/main_window/card_fonts.h"

#include "qt/kit/fonts.h"

#include <QStringList>

namespace CardFonts {

QFont mono(double points, bool semibold)
{
    QFont font = Fonts::system(points, semibold ? Fonts::Weight::Semibold : Fonts::Weight::Regular);
    font.setFamilies({QStringLiteral("Noto Sans Mono CJK SC"), QStringLiteral("DejaVu Sans Mono")});
    return font;
}

}  // namespace CardFonts
