#pragma once

#include <QByteArray>
#include <QHash>
#include <QStringList>

// The dynamic loader's cache (/etc/ld.so.cache, written by ldconfig in glibc's "glibc-ld.so.cache1.1"
// layout), read as a file.
namespace LoaderCache {
inline constexpr const char *kPath = "/etc/ld.so.cache";
// Library name -> paths the cache gives for this machine's programs, in the cache's order. An
// unreadable file or another layout gives an empty table: the loader then only searches its folders.
QHash<QString, QStringList> parse(const QByteArray &cache);
QHash<QString, QStringList> read(const QString &path = QString::fromLatin1(kPath));
}  // namespace LoaderCache
