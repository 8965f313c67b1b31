#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// Turns dropped files and folders into the video files of a batch.
namespace VideoFiles {

const QSet<QString> &extensions();
bool isVideo(const QString &path);
// Folders are walked (hidden entries skipped, linked folders not followed); the result is in
// natural path order, each file once.
QStringList collect(const QStringList &paths);

}  // namespace VideoFiles
