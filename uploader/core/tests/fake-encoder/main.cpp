// Stand-in for tavo-encoder in the queue's tests: follows a script chosen by the job's source,
// records its command line and environment, and answers SIGINT and SIGTERM like the encoder.
// `watch` runs "watch.N.script" on its Nth start when that exists, else "watch.script", and ends
// quietly with 0 on a signal, as the device agent does.
//
// Script lines: out TEXT | raw TEXT | err TEXT | errhex HEX | errrepeat N TEXT | sleep MS | wait |
// waitfile NAME | ignore | die SIGNAL | exit CODE.
#include "uploader/core/text/contract_text.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>
#include <QStringList>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>
#include <thread>
#include <unistd.h>

namespace {

namespace contract = tavo::contract;

// Written only by the signal handler, hence volatile `sig_atomic_t`; 0 means no signal has arrived
// yet.
volatile std::sig_atomic_t lastSignal = 0;
// A different `getppid()` later means the parent has gone and the process was reparented.
pid_t parentAtStart = 0;
bool watchMode = false;

// The handler only records the signal; `checkStop` acts on it between script lines or while idle.
void onSignal(int signal) { lastSignal = signal; }

void writeOut(const QByteArray &bytes)
{
    // Flushing after every write lets the reader see each line at once, not when the buffer fills
    // or the process ends.
    fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    fflush(stdout);
}

// The encoder's last line and exit code when it is stopped.
[[noreturn]] void stop(std::string_view event)
{
    // A compact one-key JSON line naming the stop event.
    const QJsonObject line{{ContractText::name(contract::kEventKey), ContractText::name(event)}};
    writeOut(QJsonDocument(line).toJson(QJsonDocument::Compact) + '\n');
    // stdout was already flushed by `writeOut`, so exiting with `_exit` loses nothing.
    _exit(contract::exit_code::kStopped);
}

// Called while idle: ends the way the encoder does on a signal or a lost parent.
void checkStop()
{
    // In watch mode, any signal or a lost parent ends with 0 and prints no line.
    if (watchMode && (lastSignal != 0 || getppid() != parentAtStart))
        _exit(0);
    // SIGINT reports cancelled; SIGTERM or a lost parent reports paused.
    if (lastSignal == SIGINT)
        stop(contract::event::kCancelled);
    if (lastSignal == SIGTERM || getppid() != parentAtStart)
        stop(contract::event::kPaused);
}

// Polls every 5 ms and checks for a stop on each turn, so signals are acted on even during sleep
// or wait.
void idle(const std::function<bool()> &done)
{
    while (!done()) {
        checkStop();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Counts the `started.log` lines equal to `name`; with no log yet the count is 0.
int startsSoFar(const QString &dir, const QString &name)
{
    QFile log(dir + QStringLiteral("/started.log"));
    if (!log.open(QIODevice::ReadOnly))
        return 0;
    return int(log.readAll().split('\n').count(name.toUtf8()));
}

// Overwrites `NAME.record.json` with argv, the full environment and the pid, then appends `name`
// to `started.log`.
void record(const QString &dir, const QString &name, const QStringList &args)
{
    QJsonObject env;
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    for (const QString &key : system.keys())
        env.insert(key, system.value(key));
    const QJsonObject out{{QStringLiteral("argv"), QJsonArray::fromStringList(args)},
                          {QStringLiteral("env"), env},
                          {QStringLiteral("pid"), qint64(getpid())}};
    QFile file(dir + QLatin1Char('/') + name + QStringLiteral(".record.json"));
    if (file.open(QIODevice::WriteOnly))
        file.write(QJsonDocument(out).toJson());
    QFile log(dir + QStringLiteral("/started.log"));
    if (log.open(QIODevice::Append))
        log.write(name.toUtf8() + '\n');
}

}  // namespace

int main(int argc, char **argv)
{
    // Taken before anything else, so a parent that dies early is still detected.
    parentAtStart = getppid();
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    const QString dir = qEnvironmentVariable("TAVO_FAKE_DIR");
    watchMode = args.value(0) == QLatin1String("watch");
    // For example, a last argument of "/tmp/v/a.mp4" selects "a.mp4.script"; no arguments select
    // "none".
    const QString name = watchMode        ? QStringLiteral("watch")
                         : args.isEmpty() ? QStringLiteral("none")
                                          : QFileInfo(args.last()).fileName();
    // Counted before `record` adds this start, so a third start sees 2 lines and looks for
    // "watch.3.script".
    const int start = startsSoFar(dir, name) + 1;
    record(dir, name, args);

    QFile script(dir + QLatin1Char('/') + name + QStringLiteral(".script"));
    if (watchMode && QFileInfo::exists(dir + QStringLiteral("/watch.%1.script").arg(start)))
        script.setFileName(dir + QStringLiteral("/watch.%1.script").arg(start));
    // Falls back to "default.script"; with neither file present, the run exits 1.
    if (!script.exists())
        script.setFileName(dir + QStringLiteral("/default.script"));
    if (!script.open(QIODevice::ReadOnly))
        return 1;

    for (const QByteArray &raw : script.readAll().split('\n')) {
        // A signal that arrived during the previous command is acted on before the next one runs.
        checkStop();
        const QByteArray line = raw.trimmed();
        const qsizetype space = line.indexOf(' ');
        const QByteArray command = space < 0 ? line : line.left(space);
        const QByteArray rest = space < 0 ? QByteArray() : line.mid(space + 1);
        if (command == "out") {
            writeOut(rest + '\n');
        } else if (command == "raw") {
            writeOut(rest);
        } else if (command == "err") {
            fwrite(rest.constData(), 1, size_t(rest.size()), stderr);
            fputc('\n', stderr);
        } else if (command == "errhex") {
            const QByteArray bytes = QByteArray::fromHex(rest);
            fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
        } else if (command == "errrepeat") {
            const qsizetype gap = rest.indexOf(' ');
            // "errrepeat 3 ab" writes "ababab", with no newline.
            const QByteArray text = rest.mid(gap + 1).repeated(rest.left(gap).toInt());
            fwrite(text.constData(), 1, size_t(text.size()), stderr);
        } else if (command == "sleep") {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(rest.toInt());
            idle([&] { return std::chrono::steady_clock::now() >= until; });
        } else if (command == "wait") {
            idle([] { return false; });
        } else if (command == "waitfile") {
            const QString path = dir + QLatin1Char('/') + QString::fromUtf8(rest);
            idle([&] { return QFileInfo::exists(path); });
        } else if (command == "ignore") {
            // After this, SIGINT and SIGTERM are never recorded, so only a lost parent or an
            // uncatchable signal ends the run.
            std::signal(SIGINT, SIG_IGN);
            std::signal(SIGTERM, SIG_IGN);
        } else if (command == "die") {
            fflush(stderr);
            // Restoring the default action before raising makes the process die from that signal
            // number.
            std::signal(rest.toInt(), SIG_DFL);
            raise(rest.toInt());
        } else if (command == "exit") {
            fflush(stderr);
            // stderr is flushed first so its output is complete before the process returns.
            return rest.toInt();
        }
    }
    // A script that ends without an exit line succeeds.
    return 0;
}
