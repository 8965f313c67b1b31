#pragma once

#include <QString>
#include <QStringList>

#include <optional>

class QWidget;

// The programs' open panels: modal file dialogs, answered by a test's own picker while one is installed.
class FilePicker
{
public:
    enum class Mode {
        Folder,           // one existing folder
        File,             // one existing file
        FilesAndFolders,  // any number of files and folders in one selection
    };
    struct Ask {
        Mode mode = Mode::File;
        QString title;            // the dialog's window title
        QString acceptText;       // its accept button
        QStringList nameFilters;  // the files offered, first filter shown; empty: every file
        QString folder;           // where it opens; empty: Qt's choice
    };

    virtual ~FilePicker() = default;
    // The chosen paths, at least one (exactly one for Folder and File), or nothing when cancelled.
    virtual std::optional<QStringList> choose(QWidget *parent, const Ask &ask);

    // The process-wide picker: the file dialogs unless a test installed its own.
    static FilePicker &shared();
    // Not owned; nullptr restores the dialogs.
    static void setShared(FilePicker *picker);
};
