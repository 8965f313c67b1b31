#include "installer/core/privileged_command.h"

#include "qt/base/system_error_text.h"
#include "qt/base/utf8.h"

#include <QProcess>
#include <QStringList>

namespace PrivilegedCommand {

namespace {

// The exchange: the command says it has staged its copy, and goes on only when answered yes.
constexpr char kStaged[] = "staged";
constexpr char kYes[] = "ok";
constexpr char kNo[] = "no";

// Makes the folders of destDir that are missing, one at a time, each from inside the one before it
// (which cd -P has just confirmed), so no link put on the way makes root create folders elsewhere.
QString walkTo(const QString &destDir)
{
    QString command = QStringLiteral("cd /");
    QString prefix;
    for (const QString &folder : destDir.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        prefix += QLatin1Char('/') + folder;
        // "./" keeps cd from looking the name up in CDPATH.
        const QString q = shellQuote(QStringLiteral("./") + folder);
        command += QStringLiteral(" && { [ -d ") + q + QStringLiteral(" ] || /bin/mkdir -- ") + q +
                   QStringLiteral("; } && cd -P -- ") + q + QStringLiteral(" && { [ \"$(pwd -P)\" = ") +
                   shellQuote(prefix) + QStringLiteral(" ] || exit ") + QString::number(kDestinationMoved) +
                   QStringLiteral("; }");
    }
    return command;
}

}  // namespace

QString shellQuote(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1String("'"), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString install(const QString &source, const QString &destDir, const QString &stageName, const QString &payloadName)
{
    const auto q = shellQuote;
    // Once $d, the destination's physical path, is confirmed, everything is done from inside it and, from
    // the staging folder on, from inside that: names are looked up from where root stands, never from a
    // path a renamed parent could send elsewhere. $at says where the clean-up after a failure stands: in
    // the destination, in the staging folder, or somewhere it does not trust (then it removes nothing).
    // mv -T renames onto the target's own name: a link or folder someone put there after the rm is never
    // followed into, and anything but an empty folder there makes the move fail.
    const QString stage = q(QStringLiteral("./") + stageName);
    const QString staged = QStringLiteral("./") + payloadName;
    const QString target = QStringLiteral("../") + payloadName;
    return QStringLiteral("export LC_ALL=C && umask 022 && at='' && ") + walkTo(destDir) +
           QStringLiteral(" && d=$(pwd -P) && { [ \"$d\" = ") + q(destDir) + QStringLiteral(" ] || exit ") +
           QString::number(kDestinationMoved) + QStringLiteral("; } && at=dest && /bin/rm -rf -- ") + stage +
           QStringLiteral(" && /bin/mkdir -m 0700 -- ") + stage + QStringLiteral(" && cd -P -- ") + stage +
           QStringLiteral(" && at=unsure && [ -O . ] && [ \"$(pwd -P)\" = \"$d/\"") + q(stageName) +
           QStringLiteral(" ] && at=stage && /bin/cp -R --no-dereference --preserve=mode,timestamps,links -- ") +
           q(source) + QLatin1Char(' ') + q(staged) + QStringLiteral(" && /bin/chmod -R u-s,g-s -- ") + q(staged) +
           QStringLiteral(" && /bin/chmod 0755 . && echo ") + QLatin1String(kStaged) +
           QStringLiteral(" && read -r answer && [ \"$answer\" = ") + QLatin1String(kYes) +
           QStringLiteral(" ] && /bin/rm -rf -- ") + q(target) + QStringLiteral(" && /bin/mv -T -- ") + q(staged) +
           QLatin1Char(' ') + q(target) + QStringLiteral(" && /bin/rm -rf -- ") + q(QStringLiteral("../") + stageName) +
           QStringLiteral(" && cd / || { case $at in dest) /bin/rm -rf -- ") + stage +
           QStringLiteral(" ;; stage) cd -P .. && /bin/rm -rf -- ") + stage +
           QStringLiteral(" ;; esac; cd /; exit 1; }");
}

ToolResult run(const QString &pkexec, const QString &command, const std::function<bool()> &confirm)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(env);
    process.start(pkexec, {QStringLiteral("/bin/sh"), QStringLiteral("-c"), command});
    if (!process.waitForStarted(-1))
        return {-1, pkexec + QStringLiteral("：") + SystemErrorText::startFailure(process)};
    const QByteArray stagedLine = QByteArray(kStaged) + '\n';
    QByteArray out;
    while (!out.contains(stagedLine) && process.waitForReadyRead(-1))
        out += process.readAllStandardOutput();
    if (out.contains(stagedLine) && process.state() == QProcess::Running)
        process.write(QByteArray(confirm() ? kYes : kNo) + '\n');
    process.closeWriteChannel();
    process.waitForFinished(-1);
    const QString text = Utf8::strictOrEmpty(process.readAllStandardError());
    if (process.exitStatus() != QProcess::NormalExit)
        return {128 + process.exitCode(), text};
    return {process.exitCode(), text};
}

std::optional<QString> rightsNotGranted(const ToolResult &result)
{
    const QString otherFolder = QStringLiteral("，或用 --dest 装到自己可以写入的文件夹");
    QString why;
    if (result.status == -1)
        why = QStringLiteral("无法启动管理员授权程序 pkexec。请先安装 pkexec") + otherFolder;
    else if (result.status != kNotAuthorised)
        return std::nullopt;
    else if (result.text.contains(QLatin1String("Not authorized")))
        why = QStringLiteral("这个账号不能以管理员身份安装。请用管理员账号登录后重试") + otherFolder;
    else
        why = QStringLiteral("系统没有弹出授权窗口，可能没有运行授权服务。请在图形桌面里重新打开安装器，"
                             "或在终端里运行它并在那里输入密码；也可以用 --dest 装到自己可以写入的文件夹");
    QString message = QStringLiteral("没能取得管理员权限：") + why;
    const QString own = result.text.simplified();
    if (!own.isEmpty())
        message += QStringLiteral("\n（") + own + QStringLiteral("）");
    return message;
}

}  // namespace PrivilegedCommand
