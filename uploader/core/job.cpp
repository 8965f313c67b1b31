/*
 * Works out what a job can tell from its source URL alone: the local path behind a file URL, that
 * file's size, and a title to show when none is set.
 */
#include "uploader/core/job.h"

#include "uploader/core/encoder_run.h"

#include <QFileInfo>
#include <QUrl>

Job::Job(const QString &url, const JobOptions &options, const QString &referer, const QUuid &id, QObject *parent)
    : QObject(parent), m_id(id), m_url(url), m_options(options), m_referer(referer)
{
    // A file job starts titled with its file name minus the last extension, so "a.b.mp4" gives
    // "a.b"; a link job starts untitled.
    if (isFileUrl())
        m_title = QFileInfo(localPath()).completeBaseName();
}

bool Job::isFileUrl() const { return m_url.startsWith(QLatin1String("file:"), Qt::CaseInsensitive); }

QString Job::localPath() const { return isFileUrl() ? QUrl(m_url).toLocalFile() : QString(); }

EncoderRun *Job::process() const { return m_process.data(); }

void Job::setProcess(EncoderRun *run) { m_process = run; }

qint64 Job::fileSize() const
{
    if (!isFileUrl())
        return 0;
    const QFileInfo info(localPath());
    // A link job, or a file that no longer exists, counts as 0 bytes.
    return info.exists() ? info.size() : 0;
}

QString Job::displayTitle() const
{
    if (!m_title.isEmpty())
        return m_title;
    // A cleared title falls back to what the encoder names the video by: the file's name without its
    // extension (the URL would show percent-encoded).
    if (isFileUrl()) {
        const QFileInfo file(localPath());
        // A name made only of an extension, such as ".mp4", has an empty complete base name, so
        // the full file name is shown instead.
        return file.completeBaseName().isEmpty() ? file.fileName() : file.completeBaseName();
    }
    const QString host = QUrl(m_url).host();
    // A link job shows the URL's host, or the raw text when no host can be parsed.
    return host.isEmpty() ? m_url : host;
}
