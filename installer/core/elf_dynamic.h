#pragma once

#include <QIODevice>
#include <QStringList>
#include <optional>

// What a 64-bit little-endian ELF file asks of the dynamic loader, read the way the loader reads it:
// through the program headers (its dynamic segment and the string table it points at), never by
// mapping or running anything.
namespace ElfDynamic {
struct Info {
    quint16 machine = 0;  // e_machine
    QStringList needed;   // DT_NEEDED, in order
    QStringList rpath;    // DT_RPATH, split at ':'
    QStringList runpath;  // DT_RUNPATH, split at ':'
    bool hasRunpath = false;
};
// nullopt when file is not such an ELF file or its dynamic segment cannot be read.
std::optional<Info> read(QIODevice &file);
// The machine this program runs on, as e_machine spells it.
quint16 hostMachine();
}  // namespace ElfDynamic
