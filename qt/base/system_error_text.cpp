#include "qt/base/system_error_text.h"

#include "internal/platform/base/errno_error.h"

#include <QProcess>

namespace {

// Above every errno Linux defines (133 is the highest).
constexpr int kLastErrno = 200;

}  // namespace

QString SystemErrorText::errnoText(int code) { return QString::fromStdString(tavo::errnoText(code)); }

QString SystemErrorText::startFailure(const QProcess &process)
{
    // "<call>: <description>", as Qt reports the child's failure ("execve: Exec format error").
    const QString text = process.errorString();
    const qsizetype colon = text.indexOf(QLatin1String(": "));
    const QString description = colon < 0 ? text : text.mid(colon + 2);
    for (int code = 1; code <= kLastErrno; ++code) {
        if (qt_error_string(code) == description)
            return errnoText(code);
    }
    return text;
}
