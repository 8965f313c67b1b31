#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class Job;

// The command line and environment of one encoder `run` child.
namespace EncoderCommand {

inline const QString kMissingText = QStringLiteral("找不到转码程序，请重新安装");

// TAVO_ENCODER when set, else bin/tavo-encoder in the application's resources; empty when neither.
QString helperPath();
bool isExecutable(const QString &path);

// Flags as single "--name=value" items, never through a shell; the source comes after "--".
QStringList arguments(const Job &job, const QString &server);
// The application's environment with TAVO_SESSION set; the token never goes on argv.
QProcessEnvironment environment(const QString &session);
// "remote.id" when it has 8 or more characters, else empty.
QString clientId();
QString clientName();

}  // namespace EncoderCommand
