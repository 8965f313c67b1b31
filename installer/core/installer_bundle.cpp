/*
 * Reads a bundle's Info.plist, using an empty map when it cannot be read, and caches the running
 * program's bundle.
 */
#include "installer/core/installer_bundle.h"

#include "installer/core/property_list.h"

#include <QCoreApplication>
#include <QDir>

InstallerBundle InstallerBundle::at(const QString &contents)
{
    return {contents, PropertyList::readFile(contents + QStringLiteral("/Info.plist")).value_or(QVariantMap())};
}

const InstallerBundle &InstallerBundle::ofProcess()
{
    // Computed once, on the first call, from the folder above the executable's.
    static const InstallerBundle bundle = at(QDir::cleanPath(QCoreApplication::applicationDirPath() + "/.."));
    return bundle;
}
