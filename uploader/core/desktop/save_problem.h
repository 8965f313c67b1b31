#pragma once

#include <QString>

// Why a file of the data folder could not be saved, as a person is told: the folder, and whether its disk is
// full, mounted read-only or refused the write for another reason (the system's error number).
struct SaveProblem {
    enum class Kind { DiskFull, ReadOnly, Other };

    Kind kind = Kind::Other;
    QString folder;
    int code = 0;

    // Judged from the folder's file system right after a write in it failed with errno `code`: the errno of a
    // cut write is not always the one that tells why.
    static SaveProblem of(const QString &folder, int code);

    // "数据文件夹“…”所在的磁盘已满" and the like.
    QString reason() const;
    // "腾出空间后" and the like: when the records are saved by themselves.
    QString whenSaved() const;
    // The reason, that the records are not saved for now, and that they are once the folder takes them.
    QString text() const;

    bool operator==(const SaveProblem &) const = default;
};
