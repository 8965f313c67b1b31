/*
 * Runs one encoder child under Qt. Its stdout bytes go through buffer_ and come out as whole
 * lines, and its stderr is trimmed to the newest stderrLimit bytes. onFinished drains both before
 * emitting ended with the exit status and the stderr text.
 */
#include "uploader/core/encoderrun.h"

#include <QStringDecoder>

#include <csignal>

EncoderRun::EncoderRun(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
                       QObject *parent)
    : QObject(parent), process_(new QProcess(this))
{
    process_->setProgram(program);
    process_->setArguments(arguments);
    process_->setProcessEnvironment(environment);
    // Forwarded input lets the child read this program's standard input.
    process_->setInputChannelMode(QProcess::ForwardedInputChannel);
    connect(process_, &QProcess::readyReadStandardOutput, this, &EncoderRun::readOutput);
    connect(process_, &QProcess::readyReadStandardError, this, &EncoderRun::readError);
    connect(process_, &QProcess::finished, this, &EncoderRun::onFinished);
}

EncoderRun::~EncoderRun()
{
    if (process_->state() != QProcess::NotRunning) {
        // QProcess would SIGKILL the child on destruction; a child left behind notices its
        // parent is gone and pauses with its work kept.
        disconnect(process_, nullptr, this, nullptr);
        process_->setParent(nullptr);
    }
}

bool EncoderRun::start(QString *error)
{
    process_->start();
    if (process_->waitForStarted())
        return true;
    if (error)
        *error = process_->errorString();
    return false;
}

bool EncoderRun::isRunning() const { return process_->state() == QProcess::Running; }

qint64 EncoderRun::processId() const { return process_->processId(); }

void EncoderRun::interrupt()
{
    // The flag is recorded before the pid check, so a request made after the child exited is still
    // remembered.
    interruptRequested_ = true;
    if (const qint64 pid = process_->processId(); pid > 0 && isRunning())
        ::kill(pid_t(pid), SIGINT);
}

void EncoderRun::terminate()
{
    if (isRunning())
        process_->terminate();
}

void EncoderRun::readOutput()
{
    const QList<QByteArray> found = buffer_.append(process_->readAllStandardOutput());
    if (!found.isEmpty())
        emit lines(found);
}

void EncoderRun::readError()
{
    errorTail_.append(process_->readAllStandardError());
    if (errorTail_.size() <= stderrLimit)
        return;
    // Keep the newest bytes, starting on a UTF-8 lead byte.
    qsizetype cut = errorTail_.size() - stderrLimit;
    // If the tail is 3 bytes over stderrLimit, cut starts at 3 and skips any continuation bytes
    // (10xxxxxx), so the kept bytes start on a character boundary.
    while (cut < errorTail_.size() && (static_cast<unsigned char>(errorTail_.at(cut)) & 0xC0) == 0x80)
        ++cut;
    errorTail_.remove(0, cut);
}

void EncoderRun::onFinished(int code, QProcess::ExitStatus status)
{
    // Draining first catches data that the last readyRead did not deliver.
    readOutput();
    readError();
    Exit exit;
    exit.bySignal = status == QProcess::CrashExit;
    exit.code = code;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(errorTail_);
    // Any invalid UTF-8 sequence leaves errorText empty instead of a partly decoded text.
    if (!decoder.hasError())
        exit.errorText = text;
    emit ended(exit);
}
