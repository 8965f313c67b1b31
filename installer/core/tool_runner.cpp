/*
 * Starts the tool with LC_ALL=C and reads its standard output until the line "staged" appears or
 * output ends. It answers confirm() through standard input, then waits for the tool to exit and
 * returns its exit code along with its standard error as text.
 */
#include "installer/core/tool_runner.h"

#include "qt/base/utf8.h"

#include <QProcess>

namespace ToolRunner {

ToolResult run(const QString &program, const QStringList &arguments, const std::function<bool()> &confirm)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    if (!process.waitForStarted(-1))
        return {-1, process.errorString()};
    QByteArray out;
    while (!out.contains("staged\n") && process.waitForReadyRead(-1))
        out += process.readAllStandardOutput();
    // The state check skips writing when the tool already exited after printing "staged".
    if (out.contains("staged\n") && process.state() == QProcess::Running)
        process.write(confirm() ? "ok\n" : "no\n");
    process.closeWriteChannel();
    process.waitForFinished(-1);
    const QByteArray bytes = process.readAllStandardError();
    const QString text = Utf8::strictOrEmpty(bytes);
    // A crash is reported as 128 plus the exit code, so it is never taken as status 0.
    if (process.exitStatus() != QProcess::NormalExit)
        return {128 + process.exitCode(), text};
    return {process.exitCode(), text};
}

}  // namespace ToolRunner
