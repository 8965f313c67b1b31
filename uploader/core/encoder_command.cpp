/*
 * Builds the argv and environment for the encoder helper. helperPath and isExecutable locate and
 * vet the binary. arguments and watchArguments assemble every option through flag, so each becomes
 * one "--name=value" item. environment passes the session token outside argv, and clientId and
 * clientName read the remote identity from QSettings.
 */
#include "uploader/core/encoder_command.h"

#include "uploader/core/desktop/app_paths.h"
#include "uploader/core/desktop/computer_name.h"
#include "uploader/core/job.h"
#include "uploader/core/settings_keys.h"
#include "uploader/core/text/contract_text.h"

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
    // contains() is true even for an empty TAVO_ENCODER, which then comes back empty and fails
    // isExecutable.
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
    // An empty path, as helperPath gives when nothing is found, is reported as not executable.
    return !path.isEmpty() && info.isFile() && info.isExecutable();
}

namespace {

namespace commands = tavo::contract::command;
namespace flags = tavo::contract::flag;

}  // namespace

QString EncoderCommand::flag(std::string_view name, const QString &value)
{
    return QStringLiteral("--") + ContractText::name(name) + QLatin1Char('=') + value;
}

QStringList EncoderCommand::arguments(const Job &job, const QString &server)
{
    const JobOptions &o = job.options();
    QStringList args{ContractText::name(commands::kRun), flag(flags::kServer, server),
                     flag(flags::kTitle, job.encoderTitle()), flag(flags::kCategory, QString::number(o.categoryID))};
    // Only a non-default profile is sent, as compact JSON: profile "fast" becomes {"mode":"fast"}.
    if (o.profile != QLatin1String("default")) {
        const QJsonObject profile{{QStringLiteral("mode"), o.profile}};
        args << flag(flags::kProfile, QString::fromUtf8(QJsonDocument(profile).toJson(QJsonDocument::Compact)));
    }
    if (o.watermark)
        args << QStringLiteral("--") + ContractText::name(flags::kWatermark);
    // Season and episode are sent only with a series title; an episode that is absent, or 0 or
    // less, is left out.
    if (!o.seriesTitle.isEmpty()) {
        args << flag(flags::kSeries, o.seriesTitle) << flag(flags::kSeason, QString::number(o.season));
        if (o.episode && *o.episode >= 1)
            args << flag(flags::kEpisode, QString::number(*o.episode));
    }
    if (!o.preset.isEmpty())
        args << flag(flags::kPreset, o.preset);
    if (const QString id = clientId(); !id.isEmpty())
        args << flag(flags::kClientId, id);
    // The client name is always sent; it is empty only when an empty name was stored.
    args << flag(flags::kClientName, clientName());
    if (o.posterPath && !o.posterPath->isEmpty())
        args << flag(flags::kPoster, *o.posterPath);
    if (!job.referer().isEmpty())
        args << flag(flags::kReferer, job.referer());
    args << flag(flags::kWork, AppPaths::workFolder());
    // "--" keeps a source that begins with "-" from being read as a flag.
    args << QStringLiteral("--") << (job.isFileUrl() ? job.localPath() : job.url());
    return args;
}

QStringList EncoderCommand::watchArguments(const QString &server, const QString &id, const QString &name,
                                           const QString &folder)
{
    return {ContractText::name(commands::kWatch),
            flag(flags::kServer, server),
            flag(flags::kId, id),
            flag(flags::kName, name),
            flag(flags::kFolder, folder),
            flag(flags::kWork, AppPaths::workFolder())};
}

QProcessEnvironment EncoderCommand::environment(const QString &session)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(ContractText::name(tavo::contract::kSessionVariable), session);
    return env;
}

QString EncoderCommand::clientId()
{
    const QString id = QSettings().value(SettingsKeys::kRemoteId).toString();
    // Shorter ids count as unset: a stored "abc123" (6 characters) gives empty, so arguments omits
    // the client-id flag.
    return id.size() >= 8 ? id : QString();
}

QString EncoderCommand::clientName()
{
    QSettings settings;
    // contains() rather than emptiness decides, so a name the person stored, even an empty one,
    // wins over the computer name. The fixed fallback label appears only when no name is stored
    // and the computer name is empty.
    if (settings.contains(SettingsKeys::kRemoteName))
        return settings.value(SettingsKeys::kRemoteName).toString();
    const QString name = ComputerName::get();
    return name.isEmpty() ? QStringLiteral("这台电脑") : name;
}
