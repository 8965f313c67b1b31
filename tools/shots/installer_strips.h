#pragma once

#include <QString>

// Strips of the installer's motions (screen swaps, the ready screen's entrance, the step title and rows, the
// percent, the done badge) as PNG files in folder, frames at fixed times on the manual animation driver; false
// when one cannot be written.
bool renderInstallerStrips(const QString &folder);
