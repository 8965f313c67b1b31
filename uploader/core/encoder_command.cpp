#include "uploader/core/encoder_command.h"

#include "uploader/core/desktop/app_paths.h"
#include "uploader/core/desktop/computer_name.h"
#include "uploader/core/job.h"
#include "uploader/core/settings_keys.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QUrl>

QString EncoderCommand::helperPath()
{
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (env.contains(QStringLiteral("TAVO_ENCODER")))
        return env.value(QStringLiteral("TAVO_ENCODER"));
    // Installed layout: <prefix>/bin/TavoUploader beside <prefix>/Resources/bin/tavo-encoder.
    const QString resources = QCoreApplication::applicationDirPath() + QStringLiteral("/../Resources");
    if (QFileInfo(resources).isDir())
        return QDir::cleanPath(resources + QStringLiteral("/bin/tavo-encoder"));
    return {};
}

bool EncoderCommand::isExecutable(const QString &path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.isFile() && info.isExecutable();
}

namespace {

QString flag(const char *name, const QString &value)
{
    return QStringLiteral("--") + QLatin1String(name) + QLatin1Char('=') + value;
}

}  // namespace

QStringList EncoderCommand::arguments(const Job &job, const QString &server)
{
    const JobOptions &o = job.options();
    QStringList args{QStringLiteral("run"), flag("server", server), flag("title", job.encoderTitle()),
                     flag("category", QString::number(o.categoryID))};
    if (o.profile != QLatin1String("default")) {
        const QJsonObject profile{{QStringLiteral("mode"), o.profile}};
        args << flag("profile", QString::fromUtf8(QJsonDocument(profile).toJson(QJsonDocument::Compact)));
    }
    if (o.watermark)
        args << QStringLiteral("--watermark");
    if (!o.seriesTitle.isEmpty()) {
        args << flag("series", o.seriesTitle) << flag("season", QString::number(o.season));
        if (o.episode && *o.episode >= 1)
            args << flag("episode", QString::number(*o.episode));
    }
    if (!o.preset.isEmpty())
        args << flag("preset", o.preset);
    if (const QString id = clientId(); !id.isEmpty())
        args << flag("client-id", id);
    args << flag("client-name", clientName());
    if (o.posterPath && !o.posterPath->isEmpty())
        args << flag("poster", *o.posterPath);
    if (!job.referer().isEmpty())
        args << flag("referer", job.referer());
    args << flag("work", AppPaths::workFolder());
    // "--" keeps a source that begins with "-" from being read as a flag.
    args << QStringLiteral("--") << (job.isFileUrl() ? job.localPath() : job.url());
    return args;
}

QProcessEnvironment EncoderCommand::environment(const QString &session)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TAVO_SESSION"), session);
    return env;
}

QString EncoderCommand::clientId()
{
    const QString id = QSettings().value(SettingsKeys::kRemoteId).toString();
    return id.size() >= 8 ? id : QString();
}

QString EncoderCommand::clientName()
{
    QSettings settings;
    if (settings.contains(SettingsKeys::kRemoteName))
        return settings.value(SettingsKeys::kRemoteName).toString();
    const QString name = ComputerName::get();
    return name.isEmpty() ? QStringLiteral("这台电脑") : name;
}
