#include "uploader/components/theme_line.h"

#include "qt/kit/theme.h"

namespace Theme {

QColor line()
{
    static const QColor c = white(0.08);
    return c;
}

}  // namespace Theme
