/*
 * Loads the page script from the Qt resource once, on the first call, and returns an empty text if
 * that resource cannot be opened.
 */
#include "uploader/collector/model/page_script.h"

#include <QFile>

namespace PageScript {

QString text()
{
    static const QString script = [] {
        QFile file(QStringLiteral(":/collector/page_script.js"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    return script;
}

}  // namespace PageScript
