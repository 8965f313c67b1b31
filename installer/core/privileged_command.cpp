#include "installer/core/privileged_command.h"

namespace PrivilegedCommand {

QString shellQuote(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1String("'"), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString install(const QString &source, const QString &stage, const QString &payloadName, const QString &target)
{
    const QString staged = stage + QLatin1Char('/') + payloadName;
    const auto q = shellQuote;
    return QStringLiteral("export LC_ALL=C && /bin/mkdir -p -- ") + q(stage) +
           QStringLiteral(" && /bin/cp -R --no-dereference --preserve=mode,timestamps,links -- ") + q(source) +
           QLatin1Char(' ') + q(staged) + QStringLiteral(" && /bin/rm -rf -- ") + q(target) +
           QStringLiteral(" && /bin/mv -- ") + q(staged) + QLatin1Char(' ') + q(target) +
           QStringLiteral(" && /bin/rm -rf -- ") + q(stage);
}

}  // namespace PrivilegedCommand
