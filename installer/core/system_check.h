#pragma once

#include <QByteArray>
#include <QStringList>
#include <optional>

// What the carried program needs of this system: the shared libraries its ELF executable names,
// looked up the way the dynamic loader finds them.
namespace SystemCheck {
// The DT_NEEDED names of a 64-bit little-endian ELF image; nullopt when it is not one.
std::optional<QStringList> neededLibraries(const QByteArray &elf);
// The names among needed that the loader cannot find here.
QStringList missingLibraries(const QStringList &needed);
// The message for missing libraries, in the pattern of the other requirement texts.
QString missingMessage(const QStringList &missing);
}  // namespace SystemCheck
