#include "installer/core/folder_size.h"

#include <QFile>

#include <ftw.h>

namespace {

// nftw takes a plain function; each walk runs on one thread at a time per call site.
thread_local qint64 t_sum = 0;

int addEntry(const char *, const struct stat *st, int type, struct FTW *)
{
    if (type == FTW_F && S_ISREG(st->st_mode))
        t_sum += qint64(st->st_blocks) * 512;
    return 0;
}

}  // namespace

qint64 folderSize(const QString &folder)
{
    t_sum = 0;
    ::nftw(QFile::encodeName(folder).constData(), addEntry, 16, FTW_PHYS);
    return t_sum;
}
