/*
 * Writes a desktop launcher entry for the installed bundle. folderFor picks the system or the
 * per-user applications folder. mainProgram finds the bundle's executable through its Info.plist,
 * and quoteExec escapes that path for the Exec key. write saves the entry text under the target
 * ID's name, replacing any old file only on success.
 */
#include "installer/core/desktop_entry.h"

#include "installer/core/property_list.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <unistd.h>

namespace {

const QString kSystemFolder = QStringLiteral("/usr/local/share/applications");

// A value of the entry stays on one line.
QString oneLine(QString value)
{
    // For example, "a\nb" becomes "a b", so a value cannot start a new key line.
    value.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    return value;
}

}  // namespace

namespace DesktopEntry {

QString folderFor(bool isDefaultDest)
{
    // The system folder is used only for the default destination, and only when it exists or can
    // be made and is writable; otherwise the user's data folder is used.
    if (isDefaultDest && QDir().mkpath(kSystemFolder) && ::access(QFile::encodeName(kSystemFolder), W_OK) == 0)
        return kSystemFolder;
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/applications");
}

QString mainProgram(const QString &bundle)
{
    const auto info = PropertyList::readFile(bundle + QStringLiteral("/Contents/Info.plist"));
    const QString exe = info ? info->value(QStringLiteral("CFBundleExecutable")).toString() : QString();
    // An empty or path-like CFBundleExecutable gives no program, which makes write refuse.
    if (!Branding::isSingleComponent(exe))
        return {};
    return bundle + QStringLiteral("/Contents/MacOS/") + exe;
}

QString quoteExec(const QString &argument)
{
    QString out;
    for (const QChar c : argument) {
        // Double quote, backtick, dollar and backslash get a backslash first, then every backslash
        // is doubled and % becomes %%; for example, a$b becomes "a\\$b".
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        out += c;
    }
    // The entry format reads a backslash once more.
    out.replace(QLatin1String("\\"), QLatin1String("\\\\"));
    out.replace(QLatin1Char('%'), QLatin1String("%%"));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

QString text(const Branding &brand, const QString &target)
{
    return QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nComment=%2\nExec=%3\nIcon=%4\n"
                          "Terminal=false\nCategories=AudioVideo;\n")
        .arg(oneLine(brand.display), oneLine(brand.tagline), oneLine(quoteExec(mainProgram(target))),
             oneLine(target + QStringLiteral("/Contents/Resources/logo.png")));
}

bool write(const QString &folder, const Branding &brand, const QString &target)
{
    // Nothing is written when the bundle has no usable executable or the target ID could not stand
    // as a single file name.
    if (mainProgram(target).isEmpty() || !Branding::isSingleComponent(brand.targetID) || !QDir().mkpath(folder))
        return false;
    // QSaveFile replaces the entry only on commit, so a failed write leaves any earlier entry as
    // it was.
    QSaveFile file(folder + QLatin1Char('/') + brand.targetID + QStringLiteral(".desktop"));
    const QByteArray bytes = text(brand, target).toUtf8();
    // Commit happens only after every byte was written.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

}  // namespace DesktopEntry
