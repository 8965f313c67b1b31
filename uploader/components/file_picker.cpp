#include "uploader/components/file_picker.h"

#include "uploader/components/chinese_file_model.h"
#include "uploader/components/dialog_fit.h"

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

FilePicker *installed = nullptr;

// A non-native dialog that returns folders as well as files: the platform dialogs choose one or the other.
class FilesAndFoldersDialog : public QFileDialog
{
public:
    FilesAndFoldersDialog(QWidget *parent, const QString &acceptText) : QFileDialog(parent)
    {
        setOption(QFileDialog::DontUseNativeDialog);
        setProxyModel(new ChineseFileModel(this));
        setFileMode(QFileDialog::ExistingFiles);
        setLabelText(QFileDialog::Accept, acceptText);
        // Qt renames the accept button "Open" while the name field names a folder; here it takes
        // the folder, so the button keeps its own name.
        auto *buttons = findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        auto *field = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        if (QPushButton *add = buttons ? buttons->button(QDialogButtonBox::Open) : nullptr; add && field) {
            connect(
                field, &QLineEdit::textChanged, add,
                [add, acceptText] {
                    if (add->text() != acceptText)
                        add->setText(acceptText);
                },
                Qt::QueuedConnection);
        }
    }

    QStringList chosen() const { return m_chosen; }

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
        m_chosen = paths;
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
    QStringList m_chosen;
};

std::optional<QStringList> chosenFiles(QFileDialog &dialog)
{
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return QStringList{dialog.selectedFiles().constFirst()};
}

}  // namespace

std::optional<QStringList> FilePicker::choose(QWidget *parent, const Ask &ask)
{
    if (ask.mode == Mode::FilesAndFolders) {
        FilesAndFoldersDialog dialog(parent, ask.acceptText);
        if (!ask.title.isEmpty())
            dialog.setWindowTitle(ask.title);
        if (!ask.nameFilters.isEmpty())
            dialog.setNameFilters(ask.nameFilters);
        if (!ask.folder.isEmpty())
            dialog.setDirectory(ask.folder);
        DialogFit::fileDialog(dialog);
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        QStringList paths = dialog.chosen();
        if (paths.isEmpty())
            paths = dialog.selectedFiles();
        if (paths.isEmpty())
            return std::nullopt;
        return paths;
    }
    QFileDialog dialog(parent, ask.title);
    dialog.setProxyModel(new ChineseFileModel(&dialog));
    if (ask.mode == Mode::Folder) {
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly);
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (!ask.nameFilters.isEmpty())
            dialog.setNameFilters(ask.nameFilters);
    }
    dialog.setLabelText(QFileDialog::Accept, ask.acceptText);
    if (!ask.folder.isEmpty())
        dialog.setDirectory(ask.folder);
    DialogFit::fileDialog(dialog);
    return chosenFiles(dialog);
}

FilePicker &FilePicker::shared()
{
    static FilePicker dialogs;
    return installed ? *installed : dialogs;
}

void FilePicker::setShared(FilePicker *picker) { installed = picker; }
