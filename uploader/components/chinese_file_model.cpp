/*
 * Rewrites the display text of a QFileSystemModel's size, type and date columns in zh_CN and
 * passes every other role, column and source model through unchanged.
 */
#include "uploader/components/chinese_file_model.h"

#include <QDateTime>
#include <QFileSystemModel>
#include <QLocale>

QVariant ChineseFileModel::data(const QModelIndex &index, int role) const
{
    const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
    // Only display text is rewritten, and only a QFileSystemModel source can report sizes and
    // dates.
    if (role != Qt::DisplayRole || !files || !index.isValid())
        return QIdentityProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    switch (index.column()) {
    case kSizeColumn:
        // Folders keep the source's size text; files get a zh_CN data size.
        if (files->isDir(source))
            break;
        return chinese.formattedDataSize(files->size(source));
    case kTypeColumn:
        if (files->isDir(source))
            return QStringLiteral("文件夹");
        break;
    case kDateColumn: return dateText(files->lastModified(source));
    default: break;
    }
    return QIdentityProxyModel::data(index, role);
}

QString ChineseFileModel::dateText(const QDateTime &when)
{
    return QLocale(QLocale::Chinese, QLocale::China).toString(when, QLocale::ShortFormat);
}
