#pragma once

#include "uploader/core/line_buffer.h"

#include <QObject>
#include <QProcess>

// One encoder child: its output cut into lines, the tail of its standard error kept, and its
// end reported on the main thread.
class EncoderRun : public QObject
{
    Q_OBJECT

public:
    struct Exit {
        bool bySignal = false;
        int code = 0;       // exit status, or the signal number when bySignal
        QString errorText;  // standard error decoded; empty when it is not UTF-8
    };

    static constexpr qsizetype kStderrLimit = 64 * 1024;

    EncoderRun(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
               QObject *parent = nullptr);
    ~EncoderRun() override;

    // On failure returns false with the system's description in *error, in Chinese.
    bool start(QString *error);
    bool isRunning() const;
    qint64 processId() const;
    // SIGINT, remembered so that a death by signal then counts as the user's cancel.
    void interrupt();
    void terminate();
    bool interruptRequested() const { return m_interruptRequested; }

signals:
    void lines(const QList<QByteArray> &lines);
    void ended(const EncoderRun::Exit &exit);

private:
    void readOutput();
    void readError();
    void onFinished(int code, QProcess::ExitStatus status);

    QProcess *m_process;
    LineBuffer m_buffer;
    QByteArray m_errorTail;
    bool m_interruptRequested = false;
};
