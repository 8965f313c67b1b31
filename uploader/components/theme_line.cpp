/*
 * Returns the uploader's hairline colour, built once from the shared palette and reused.
 */
#include "uploader/components/theme_line.h"

#include "qt/kit/theme.h"

namespace ThemeLine {

QColor color()
{
    static const QColor c = Theme::white(0.08);
    return c;
}

}  // namespace ThemeLine
