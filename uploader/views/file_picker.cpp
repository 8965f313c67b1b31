/*
 * Runs modal QFileDialog panels behind a replaceable picker. chooseFolder and chooseImage each set
 * up a dialog, and the shared helper run turns its outcome into an optional first path. shared()
 * returns the installed picker when setShared has set one, and otherwise a default that shows the
 * real dialogs.
 */
#include "uploader/views/file_picker.h"

#include <QFileDialog>

namespace {

// Not owned; while it is null, shared() falls back to its own static instance.
FilePicker *installed = nullptr;

std::optional<QString> run(QFileDialog &dialog)
{
    // A cancelled dialog and an accepted dialog with nothing selected both give nullopt, so a
    // caller only gets a value when there is a path.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().constFirst();
}

}  // namespace

std::optional<QString> FilePicker::chooseFolder(QWidget *parent, const QString &prompt, const QString &message)
{
    QFileDialog dialog(parent, message);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    dialog.setLabelText(QFileDialog::Accept, prompt);
    return run(dialog);
}

std::optional<QString> FilePicker::chooseImage(QWidget *parent, const QString &prompt)
{
    QFileDialog dialog(parent, prompt);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QStringLiteral("图片 (*.png *.jpg *.jpeg *.webp *.gif)")});
    dialog.setLabelText(QFileDialog::Accept, prompt);
    return run(dialog);
}

FilePicker &FilePicker::shared()
{
    static FilePicker dialogs;
    return installed ? *installed : dialogs;
}

void FilePicker::setShared(FilePicker *picker) { installed = picker; }
