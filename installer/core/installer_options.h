#pragma once

#include <QString>
#include <QStringList>

// The command line: "--dest <folder>" (the first one counts, its value taken as it stands), "--auto"
// anywhere, "-payload <path>" in place of the payload in the bundle, and "--help" (or "-h").
struct InstallerOptions {
    // The default destination: root-owned, so a normal user installs through the administrator prompt.
    static constexpr const char *kDefaultDest = "/opt";

    QString destDir = QString::fromLatin1(kDefaultDest);
    bool autoStart = false;
    QString payloadOverride;  // empty: none
    bool hasPayloadOverride = false;
    bool help = false;
    QString unknown;  // the first argument that is none of the above nor a value of one; empty: none

    bool isDefaultDest() const { return destDir == QLatin1String(kDefaultDest); }
    // arguments with the program path first.
    static InstallerOptions parse(const QStringList &arguments);

    // What "--help" prints.
    static QString helpText();
    // The usage error for an argument that is not an option of the installer.
    static QString usageError(const QString &argument);
};
