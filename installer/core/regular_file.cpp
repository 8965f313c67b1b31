/*
 * Checks with stat, which follows links, that path is a regular file before opening it; any
 * failure gives nullptr.
 */
#include "installer/core/regular_file.h"

#include <sys/stat.h>

namespace RegularFile {

std::unique_ptr<QFile> open(const QString &path)
{
    struct stat st;
    if (::stat(QFile::encodeName(path).constData(), &st) != 0 || !S_ISREG(st.st_mode))
        return nullptr;
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly))
        return nullptr;
    return file;
}

}  // namespace RegularFile
