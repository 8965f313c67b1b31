#pragma once

#include <QHash>
#include <QString>

// The labels a person reads for the encoder's stages, keyed by the contract's stage words; a key
// not in a table is shown as it is.
namespace StageLabels {

// What a job or remote task shows from its start until its first stage.
inline const QString kPrepare = QStringLiteral("准备");

// The stages of `run`, as a local job shows them.
const QHash<QString, QString> &jobTable();
QString job(const QString &key);
// A remote task's stage: the agent's own steps before the job's, and "读取" for its download,
// which fetches the source the server keeps; the job's stages otherwise.
QString remoteTask(const QString &key);

}  // namespace StageLabels
