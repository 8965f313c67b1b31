#include "uploader/main_window/video_picker.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

namespace {

const QString kAddText = QStringLiteral("添加");

// A non-native dialog that returns folders as well as files: the platform dialogs choose one or the other.
class FilesAndFolders : public QFileDialog
{
public:
    explicit FilesAndFolders(QWidget *parent) : QFileDialog(parent)
    {
        setOption(QFileDialog::DontUseNativeDialog);
        setFileMode(QFileDialog::ExistingFiles);
        setLabelText(QFileDialog::Accept, kAddText);
        setNameFilters({QStringLiteral("视频 (*.mp4 *.mkv *.mov *.avi *.flv *.ts *.m2ts *.mts *.wmv *.webm *.m4v "
                                       "*.mpg *.mpeg *.rmvb *.rm *.3gp *.vob)"),
                        QStringLiteral("全部文件 (*)")});
        setDirectory(QDir::homePath());
        // Qt renames the accept button "Open" while the name field names a folder; here it adds
        // the folder, so the button keeps its own name.
        auto *buttons = findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        auto *field = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (QPushButton *add = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr; add && field) {
            connect(
                field, &QLineEdit::textChanged, add,
                [add] {
                    if (add->text() != kAddText)
                        add->setText(kAddText);
                },
                Qt::QueuedConnection);
        }
    }

    QList<QUrl> chosen() const { return m_chosen; }

protected:
    void accept() override
    {
        // The names in the name field, else the list's selection, folders included; the base class
        // would open a selected folder instead. Typing moves the selection around the folders the
        // name passes through, so what the field shows is what the person chose.
        QStringList paths = namedPaths();
        if (paths.isEmpty()) {
            const auto *view = findChild<QAbstractItemView *>(QStringLiteral("listView"));
            if (view && view->selectionModel()) {
                for (const QModelIndex &index : view->selectionModel()->selectedRows())
                    paths.append(index.data(QFileSystemModel::FilePathRole).toString());
            }
        }
        const bool allThere =
            std::all_of(paths.begin(), paths.end(), [](const QString &path) { return QFileInfo::exists(path); });
        if (paths.isEmpty() || !allThere) {
            // Qt says which name it cannot find.
            QFileDialog::accept();
            return;
        }
        for (const QString &path : paths)
            m_chosen.append(QUrl::fromLocalFile(path));
        QDialog::accept();
    }

private:
    // The field's names as absolute paths, in their order: one name, or several in quotes
    // ("a.mp4" "b.mp4"); "~" is the home folder and other names are relative to the shown folder.
    QStringList namedPaths() const
    {
        const auto *field = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        const QString text = field ? field->text().trimmed() : QString();
        QStringList names;
        if (!text.contains(QLatin1Char('"'))) {
            names << text;
        } else {
            const QStringList tokens = text.split(QLatin1Char('"'));
            for (qsizetype i = 1; i < tokens.size(); i += 2)
                names << tokens[i];
        }
        QStringList paths;
        for (const QString &name : std::as_const(names)) {
            if (name.isEmpty())
                continue;
            QString path = name;
            if (name == QLatin1String("~") || name.startsWith(QLatin1String("~/")))
                path = QDir::homePath() + name.mid(1);
            paths << QDir::cleanPath(directory().absoluteFilePath(path));
        }
        return paths;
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
