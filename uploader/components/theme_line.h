#pragma once

#include <QColor>

// The uploader's hairline colour, beside the shared palette.
namespace ThemeLine {

// Hairlines and dividers: white at opacity 0.08.
QColor color();

}  // namespace ThemeLine
