#include "uploader/main_window/video_picker.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileDialog>

namespace {

// A non-native dialog that returns folders as well as files: the platform dialogs choose one or the other.
class FilesAndFolders : public QFileDialog
{
public:
    explicit FilesAndFolders(QWidget *parent) : QFileDialog(parent)
    {
        setOption(QFileDialog::DontUseNativeDialog);
        setFileMode(QFileDialog::ExistingFiles);
        setLabelText(QFileDialog::Accept, QStringLiteral("添加"));
        setNameFilters({QStringLiteral("视频 (*.mp4 *.mkv *.mov *.avi *.flv *.ts *.m2ts *.mts *.wmv *.webm *.m4v "
                                       "*.mpg *.mpeg *.rmvb *.rm *.3gp *.vob)"),
                        QStringLiteral("全部文件 (*)")});
        setDirectory(QDir::homePath());
    }

    QList<QUrl> chosen() const { return m_chosen; }

protected:
    void accept() override
    {
        // The list's selection, folders included; the base class would open a selected folder instead.
        QStringList paths;
        for (const QString &name : {QStringLiteral("listView"), QStringLiteral("treeView")}) {
            auto *view = findChild<QAbstractItemView *>(name);
            if (!view || !view->isVisible() || !view->selectionModel())
                continue;
            for (const QModelIndex &index : view->selectionModel()->selectedRows())
                paths.append(directory().absoluteFilePath(index.data().toString()));
        }
        if (paths.isEmpty()) {
            QFileDialog::accept();
            return;
        }
        for (const QString &path : paths)
            m_chosen.append(QUrl::fromLocalFile(path));
        QDialog::accept();
    }

private:
    QList<QUrl> m_chosen;
};

}  // namespace

std::optional<QList<QUrl>> DialogVideoPicker::choose(QWidget *parent)
{
    FilesAndFolders dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    QList<QUrl> urls = dialog.chosen();
    if (urls.isEmpty())
        urls = dialog.selectedUrls();
    return urls;
}
