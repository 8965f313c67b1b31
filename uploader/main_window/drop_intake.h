#pragma once

#include <QList>
#include <QString>
#include <QUrl>

class QMimeData;

// What a drop brings: local files and folders, and link text. A drop is one batch of each, so the
// queue sorts all dropped files together and numbers a series across them.
struct DropIntake {
    QList<QUrl> files;
    QString links;

    bool isEmpty() const { return files.isEmpty() && links.isEmpty(); }
    // Whether the data is of a kind a drop may bring (files, URLs or text).
    static bool accepts(const QMimeData *data);
    static DropIntake from(const QMimeData *data);
};
