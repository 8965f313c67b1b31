#pragma once

#include <QColor>

// The uploader's addition to the shared palette.
namespace Theme {

// Hairlines and dividers: white at opacity 0.08.
QColor line();

}  // namespace Theme
