#pragma once

#include <QIdentityProxyModel>

// The open panels' file list in Chinese. Qt writes the sizes and dates of its file model in the system
// locale, English under C, and its translations lack the type "Folder"; this puts them in zh_CN.
// The file types of files follow the default locale, which the programs set to zh_CN.
class ChineseFileModel : public QIdentityProxyModel
{
    Q_OBJECT

public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
};
