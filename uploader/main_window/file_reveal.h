#pragma once

#include <QString>

// Shows a file in the desktop's file manager, selected; without one that answers, opens its folder.
namespace FileReveal {

void reveal(const QString &path);

}  // namespace FileReveal
