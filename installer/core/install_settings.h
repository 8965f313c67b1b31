#pragma once

#include "installer/core/branding.h"

#include <QString>

// Everything one installation run needs to know, fixed when it starts.
struct InstallSettings {
    Branding brand;
    QString destDir;
    bool isDefaultDest = true;
    QString payload;
    qint64 payloadBytes = 0;
    QString publicKey;  // base64 Ed25519 key that seals the payload
    QString pkexec = QStringLiteral("/usr/bin/pkexec");
    QString desktopFolder;  // where the menu entry goes; empty: none
    double pauseScale = 1;  // 1 in the application; tests shorten the waits

    // A payload whose path extension, lowercased, is "zip" is an archive of the bundle.
    bool isZip() const
    {
        const QString name = payload.section(QLatin1Char('/'), -1);
        const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
        return dot > 0 && name.mid(dot + 1).toLower() == QLatin1String("zip");
    }
    QString target() const { return destDir + QLatin1Char('/') + brand.payloadName; }
    // The hidden folder beside the target that a new copy is put together in.
    QString stagingName() const { return QStringLiteral(".") + brand.display + QStringLiteral(".installing"); }
    QString stagingFolder() const { return destDir + QLatin1Char('/') + stagingName(); }
    QString stagedBundle() const { return stagingFolder() + QLatin1Char('/') + brand.payloadName; }
};
