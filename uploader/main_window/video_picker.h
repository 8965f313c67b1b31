#pragma once

#include <QList>
#include <QUrl>
#include <optional>

class QWidget;

// Asks for video files and folders to add; nothing when the user cancels. Tests put their own in.
class VideoPicker
{
public:
    virtual ~VideoPicker() = default;
    virtual std::optional<QList<QUrl>> choose(QWidget *parent) = 0;
};

// The dialog people see: files and folders in one selection, videos offered first.
class DialogVideoPicker : public VideoPicker
{
public:
    std::optional<QList<QUrl>> choose(QWidget *parent) override;
};
