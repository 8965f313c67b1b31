#include "uploader/core/job.h"

#include "uploader/core/encoderrun.h"

#include <QFileInfo>
#include <QUrl>

Job::Job(const QString &url, const JobOptions &options, const QString &referer, const QUuid &id, QObject *parent)
    : QObject(parent), id_(id), url_(url), options_(options), referer_(referer)
{
    if (isFileUrl())
        title_ = QFileInfo(localPath()).completeBaseName();
}

bool Job::isFileUrl() const { return url_.startsWith(QLatin1String("file:"), Qt::CaseInsensitive); }

QString Job::localPath() const { return isFileUrl() ? QUrl(url_).toLocalFile() : QString(); }

EncoderRun *Job::process() const { return process_.data(); }

void Job::setProcess(EncoderRun *run) { process_ = run; }

qint64 Job::fileSize() const
{
    if (!isFileUrl())
        return 0;
    const QFileInfo info(localPath());
    return info.exists() ? info.size() : 0;
}

QString Job::displayTitle() const
{
    if (!title_.isEmpty())
        return title_;
    const QString host = QUrl(url_).host();
    return host.isEmpty() ? url_ : host;
}
