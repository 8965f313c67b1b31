#pragma once

#include "bench/idle/x_screen.h"

#include <QString>

// Pictures of a measured window for a person to look at: the window, and a strip of four moments a quarter of a
// second apart that shows its motion.
namespace Shots {

// Saves name.png and name-motion.png into folder; nothing when folder is empty.
void save(XScreen &screen, const QString &folder, const QString &name, XScreen::Window window);

}  // namespace Shots
