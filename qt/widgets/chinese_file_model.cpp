/*
 * Rewrites a file model's display text in Chinese for the size, type and date columns. Every other
 * role and column, and any source that is not a QFileSystemModel, passes through unchanged.
 */
#include "qt/widgets/chinese_file_model.h"

#include <QDateTime>
#include <QFileSystemModel>
#include <QLocale>

namespace {

// The columns of QFileSystemModel.
constexpr int kSizeColumn = 1;
constexpr int kTypeColumn = 2;
constexpr int kDateColumn = 3;

}  // namespace

QVariant ChineseFileModel::data(const QModelIndex &index, int role) const
{
    const auto *files = qobject_cast<const QFileSystemModel *>(sourceModel());
    // An invalid index or a non-display role also gets the identity proxy's own data.
    if (role != Qt::DisplayRole || !files || !index.isValid())
        return QIdentityProxyModel::data(index, role);
    const QModelIndex source = mapToSource(index);
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    switch (index.column()) {
    case kSizeColumn:
        // Folders fall through to the source's own size text. Files get the size formatted in
        // zh_CN units.
        if (files->isDir(source))
            break;
        return chinese.formattedDataSize(files->size(source));
    case kTypeColumn:
        // Only folders get a Chinese type here; files keep the source's type text.
        if (files->isDir(source))
            return QStringLiteral("文件夹");
        break;
    case kDateColumn: return chinese.toString(files->lastModified(source), QLocale::ShortFormat);
    default: break;
    }
    return QIdentityProxyModel::data(index, role);
}
