#pragma once

#include <QList>
#include <QUrl>
#include <optional>

class QWidget;

// Asks for video files and folders to add; nothing when the user cancels. Tests put their own in.
class FilePicker
{
public:
    virtual ~FilePicker() = default;
    virtual std::optional<QList<QUrl>> choose(QWidget *parent) = 0;
};

// The dialog people see: files and folders in one selection, videos offered first.
class DialogFilePicker : public FilePicker
{
public:
    std::optional<QList<QUrl>> choose(QWidget *parent) override;
};
