#pragma once

class QDir;

// Strips of the main window's motions (a card coming in and going, the Referer row, the link hint, the pointer
// light on a running card) as PNG files in out, frames at fixed times on the manual animation driver; false
// when one cannot be written.
bool renderMainWindowStrips(const QDir &out);
