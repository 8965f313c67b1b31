#pragma once

#include <QString>
#include <QVariantMap>

// The installer's own bundle: <bundle>/Contents/{Info.plist, MacOS/<program>, Resources/payload/…}.
struct InstallerBundle {
    QString contents;  // the Contents folder
    QVariantMap info;  // its property list; empty when absent or unreadable

    QString resources() const { return contents + QStringLiteral("/Resources"); }
    QString payloadFolder() const { return resources() + QStringLiteral("/payload"); }

    // Read from a Contents folder.
    static InstallerBundle at(const QString &contents);
    // The bundle of the running program: its executable sits in Contents/MacOS.
    static const InstallerBundle &ofProcess();
};
