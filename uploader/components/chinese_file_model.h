#pragma once

#include <QIdentityProxyModel>

// The open panels' file list in Chinese. Qt writes the sizes and dates of its file model in the system
// locale, English under C, and its translations lack the type "Folder"; this puts them in zh_CN.
// The file types of files follow the default locale, which the programs set to zh_CN.
class ChineseFileModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    // The columns of QFileSystemModel.
    static constexpr int kNameColumn = 0;
    static constexpr int kSizeColumn = 1;
    static constexpr int kTypeColumn = 2;
    static constexpr int kDateColumn = 3;

    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    // A date of the list as it shows it.
    static QString dateText(const QDateTime &when);
};
