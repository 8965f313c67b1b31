#pragma once

#include <QString>
#include <QStringList>

// The command line: "--dest <folder>" (the first one counts, its value taken as it stands), "--auto"
// anywhere, "-payload <path>" in place of the payload in the bundle, and "--help" (or "-h"). The options
// Qt takes for itself ("-platform offscreen", "-style=x"…) pass, so all of it is judged before Qt runs.
struct InstallerOptions {
    // The default destination: root-owned, so a normal user installs through the administrator prompt.
    static constexpr const char *kDefaultDest = "/opt";

    QString destDir = QString::fromLatin1(kDefaultDest);
    bool autoStart = false;
    QString payloadOverride;  // empty: none
    bool hasPayloadOverride = false;
    bool help = false;
    // The usage error for the first argument that is none of the above, nor a value of one, nor one of
    // Qt's own options; or for "--dest" or "-payload" without its value, or "--dest" with an empty one.
    // Empty: none.
    QString error;

    bool isDefaultDest() const { return destDir == QLatin1String(kDefaultDest); }
    // arguments with the program path first.
    static InstallerOptions parse(const QStringList &arguments);

    // What "--help" prints.
    static QString helpText();
};
