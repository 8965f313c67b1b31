#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

// A kit symbol as an icon for the platform's own buttons and labels: drawn sharp at any size, in the given
// colour, fainter when the control is disabled.
namespace SymbolIcon {
QIcon make(const QString &symbol, const QColor &color);
}  // namespace SymbolIcon
