#pragma once

#include "installer/core/branding.h"

#include <QString>

// The menu entry of an installed bundle, so the desktop lists the application.
namespace DesktopEntry {
// System-wide for the default destination when that folder can be written, else the user's own.
QString folderFor(bool isDefaultDest);
// The main program of an installed bundle, from its property list; empty when it names none.
QString mainProgram(const QString &bundle);
// The entry's text for bundle installed at target (absolute).
QString text(const Branding &brand, const QString &target);
// Writes <folder>/<targetID>.desktop; false when it cannot.
bool write(const QString &folder, const Branding &brand, const QString &target);
// Quotes an argument of an Exec line.
QString quoteExec(const QString &argument);
}  // namespace DesktopEntry
