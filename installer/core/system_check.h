#pragma once

#include "installer/core/loader_cache.h"
#include "installer/core/payload_files.h"

#include <QStringList>
#include <optional>

// What the carried program needs of this system: the shared libraries its ELF executable names, and
// theirs in turn, looked up the way the dynamic loader finds them (the run paths, the loader's cache,
// its default folders) by reading files only. Nothing of the payload, nor any library, is loaded
// before the payload's seal has been checked.
namespace SystemCheck {
// Where the loader looks on this machine; tests give their own.
struct System {
    QString cache = QString::fromLatin1(LoaderCache::kPath);
    QStringList folders = defaultFolders();
    static QStringList defaultFolders();
};
// The names the loader would not find for the program at programPath inside payload, in the order it
// meets them; nullopt when that program is not a 64-bit ELF program. Libraries the payload carries in
// the program's run path count as present; a name with a "/" is a path inside the payload (from the
// folder of the file that names it, or from the bundle's root when it starts with "/").
std::optional<QStringList> missingLibraries(const PayloadFiles &payload, const QString &programPath,
                                            const System &system = System());
// The message for missing libraries, in the pattern of the other requirement texts.
QString missingMessage(const QStringList &missing);
}  // namespace SystemCheck
