#pragma once

#include <QString>

// Keys of the uploader's own settings, shared by the parts that read and write them.
namespace SettingsKeys {

inline const QString kServer = QStringLiteral("server");
inline const QString kUsername = QStringLiteral("username");
inline const QString kConcurrency = QStringLiteral("concurrency");
inline const QString kRemoteEnabled = QStringLiteral("remote.enabled");
inline const QString kRemoteFolder = QStringLiteral("remote.folder");
inline const QString kRemoteName = QStringLiteral("remote.name");
inline const QString kRemoteId = QStringLiteral("remote.id");

}  // namespace SettingsKeys
