#pragma once

#include "uploader/core/testing/saved_history.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>

class AppModel;
class Job;

namespace tavo::test {

// Puts a job into the running look the encoder's lines would give it, without a child.
void makeRunning(Job *job, const QString &stageKey, const QString &stage, double progress);
// An "rtask" line of the device agent.
QJsonObject remoteTask(const QString &id, const QString &state, const QString &stage = {}, double progress = 0,
                       const QJsonObject &more = {});
// Waits until the model has read the server's settings.
bool waitForSettings(AppModel &model);

}  // namespace tavo::test
