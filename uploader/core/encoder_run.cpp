/*
 * Wraps one encoder child process. Its output is fed through a LineBuffer and emitted as lines,
 * and its stderr is kept as a bounded tail. On exit both are drained before ended carries the
 * status, the exit code and the strictly decoded error text.
 */
#include "uploader/core/encoder_run.h"

#include "qt/base/system_error_text.h"
#include "qt/base/utf8.h"

#include <csignal>

EncoderRun::EncoderRun(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
                       QObject *parent)
    : QObject(parent), m_process(new QProcess(this))
{
    m_process->setProgram(program);
    m_process->setArguments(arguments);
    m_process->setProcessEnvironment(environment);
    // The child reads the application's own standard input.
    m_process->setInputChannelMode(QProcess::ForwardedInputChannel);
    connect(m_process, &QProcess::readyReadStandardOutput, this, &EncoderRun::readOutput);
    connect(m_process, &QProcess::readyReadStandardError, this, &EncoderRun::readError);
    connect(m_process, &QProcess::finished, this, &EncoderRun::onFinished);
}

EncoderRun::~EncoderRun()
{
    if (m_process->state() != QProcess::NotRunning) {
        // QProcess would SIGKILL the child on destruction; a child left behind notices its
        // parent is gone and pauses with its work kept.
        disconnect(m_process, nullptr, this, nullptr);
        m_process->setParent(nullptr);
    }
}

bool EncoderRun::start(QString *error)
{
    m_process->start();
    // Blocks the calling thread until the child has started or QProcess gives up.
    if (m_process->waitForStarted())
        return true;
    if (error)
        *error = SystemErrorText::startFailure(*m_process);
    return false;
}

bool EncoderRun::isRunning() const { return m_process->state() == QProcess::Running; }

qint64 EncoderRun::processId() const { return m_process->processId(); }

void EncoderRun::interrupt()
{
    // The flag is set even when no child is running, so interruptRequested reports the request
    // regardless.
    m_interruptRequested = true;
    if (const qint64 pid = m_process->processId(); pid > 0 && isRunning())
        ::kill(pid_t(pid), SIGINT);
}

void EncoderRun::terminate()
{
    if (isRunning())
        m_process->terminate();
}

void EncoderRun::readOutput()
{
    const QList<QByteArray> found = m_buffer.append(m_process->readAllStandardOutput());
    if (!found.isEmpty())
        emit lines(found);
}

void EncoderRun::readError()
{
    m_errorTail.append(m_process->readAllStandardError());
    if (m_errorTail.size() <= kStderrLimit)
        return;
    // Keep the newest bytes, starting on a UTF-8 lead byte.
    qsizetype cut = m_errorTail.size() - kStderrLimit;
    // With the 65536-byte limit and 65540 bytes held, cut starts at 4 and moves past continuation
    // bytes (10xxxxxx). The kept tail therefore never begins mid-character and can still decode
    // strictly.
    while (cut < m_errorTail.size() && (static_cast<unsigned char>(m_errorTail.at(cut)) & 0xC0) == 0x80)
        ++cut;
    m_errorTail.remove(0, cut);
}

void EncoderRun::onFinished(int code, QProcess::ExitStatus status)
{
    // Reading again drains output and stderr that arrived after the last readyRead signals, so the
    // final lines and error text are kept.
    readOutput();
    readError();
    Exit exit;
    exit.bySignal = status == QProcess::CrashExit;
    exit.code = code;
    exit.errorText = Utf8::strictOrEmpty(m_errorTail);
    emit ended(exit);
}
