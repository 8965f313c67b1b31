#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <string_view>

class Job;

// The command lines and environment of the encoder's children: one `run` per job, one `watch` for
// the remote mode. Both in one form: flags as single "--name=value" items, never through a shell.
namespace EncoderCommand {

inline const QString kMissingText = QStringLiteral("找不到转码程序，请重新安装");

// TAVO_ENCODER when set, else bin/tavo-encoder in the application's resources; empty when neither.
QString helperPath();
bool isExecutable(const QString &path);

// One flag of the contract as a single item, so a value that begins with "-" stays a value.
QString flag(std::string_view name, const QString &value);
// `run` for the job; the source comes after "--".
QStringList arguments(const Job &job, const QString &server);
// `watch` of this computer on the folder.
QStringList watchArguments(const QString &server, const QString &id, const QString &name, const QString &folder);
// The application's environment with the session variable set; the token never goes on argv.
QProcessEnvironment environment(const QString &session);
// "remote.id" when it has 8 or more characters, else empty.
QString clientId();
QString clientName();

}  // namespace EncoderCommand
