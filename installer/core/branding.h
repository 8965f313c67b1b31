#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>

// What the installer carries and how it names it, from the installer's own property list.
struct Branding {
    struct Chip {
        QString icon;
        QString title;
        QString sub;
        bool operator==(const Chip &) const = default;
    };

    QString payloadName;
    QString display;
    QString targetID;
    QString tagline;
    QString note;
    QList<Chip> chips;

    // The bundle identifier the uploader declares for itself.
    static constexpr const char *kUploaderBundleID = "com.velmora.tavo.uploader";

    // Built from info, with the built-in defaults for anything missing, mistyped or empty.
    static Branding fromInfo(const QVariantMap &info);
    // The branding of this process's bundle, read once.
    static const Branding &current();
    // A name that can stand as one path component: not empty, ".", "..", no "/" and no NUL.
    static bool isSingleComponent(const QString &name);
};

// The string key rule: a string of at least one character, else fallback.
QString infoString(const QVariantMap &info, const QString &key, const QString &fallback);
