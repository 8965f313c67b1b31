#pragma once

#include <QString>

#include <optional>

class QWidget;

// The open panels of the views: modal file dialogs, replaced in tests.
class FilePicker
{
public:
    virtual ~FilePicker() = default;
    // One existing folder, or nothing when the dialog is cancelled.
    virtual std::optional<QString> chooseFolder(QWidget *parent, const QString &prompt, const QString &message);
    // One PNG, JPEG, WebP or GIF image, or nothing when the dialog is cancelled.
    virtual std::optional<QString> chooseImage(QWidget *parent, const QString &prompt);

    // The process-wide picker: file dialogs unless a test installed its own.
    static FilePicker &shared();
    // Not owned; nullptr restores the dialogs.
    static void setShared(FilePicker *picker);
};
