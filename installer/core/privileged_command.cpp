#include "installer/core/privileged_command.h"

namespace PrivilegedCommand {

QString shellQuote(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1String("'"), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString install(const QString &source, const QString &destDir, const QString &stageName, const QString &payloadName)
{
    const auto q = shellQuote;
    // Inside the destination everything is named from $d, its physical path, and the staging folder is
    // worked on from inside: a link put in its place is noticed before anything is written.
    const QString inDest = QStringLiteral("\"$d/\"");
    const QString stage = inDest + q(stageName);
    const QString target = inDest + q(payloadName);
    const QString staged = QStringLiteral("./") + payloadName;
    return QStringLiteral("export LC_ALL=C && umask 022 && d='' && /bin/mkdir -p -- ") + q(destDir) +
           QStringLiteral(" && cd -P -- ") + q(destDir) + QStringLiteral(" && d=$(pwd -P) && { [ \"$d\" = ") +
           q(destDir) + QStringLiteral(" ] || exit ") + QString::number(kDestinationMoved) +
           QStringLiteral("; } && /bin/rm -rf -- ") + stage + QStringLiteral(" && /bin/mkdir -m 0700 -- ") + stage +
           QStringLiteral(" && cd -P -- ") + stage + QStringLiteral(" && [ -O . ] && [ \"$(pwd -P)\" = ") + stage +
           QStringLiteral(" ] && /bin/cp -R --no-dereference --preserve=mode,timestamps,links -- ") + q(source) +
           QLatin1Char(' ') + q(staged) + QStringLiteral(" && /bin/chmod -R u-s,g-s -- ") + q(staged) +
           QStringLiteral(" && /bin/chmod 0755 . && echo staged && read -r answer && [ \"$answer\" = ok ]") +
           QStringLiteral(" && /bin/rm -rf -- ") + target + QStringLiteral(" && /bin/mv -- ") + q(staged) +
           QLatin1Char(' ') + target + QStringLiteral(" && cd / && /bin/rm -rf -- ") + stage +
           QStringLiteral(" || { cd /; [ -z \"$d\" ] || /bin/rm -rf -- ") + stage + QStringLiteral("; exit 1; }");
}

}  // namespace PrivilegedCommand
