#pragma once

#include <QString>
#include <QStringList>

// The command line: "--dest <folder>" (the first one counts, its value taken as it stands), "--auto"
// anywhere, and "-payload <path>" in place of the payload in the bundle.
struct InstallerOptions {
    // The default destination: root-owned, so a normal user installs through the administrator prompt.
    static constexpr const char *kDefaultDest = "/opt";

    QString destDir = QString::fromLatin1(kDefaultDest);
    bool autoStart = false;
    QString payloadOverride;  // empty: none
    bool hasPayloadOverride = false;

    bool isDefaultDest() const { return destDir == QLatin1String(kDefaultDest); }
    // arguments with the program path first.
    static InstallerOptions parse(const QStringList &arguments);
};
