#include "installer/core/loader_cache.h"

#include <QFile>

#include <cstring>
#include <optional>

namespace {

// glibc's dl-cache.h, new format.
constexpr char kMagic[] = "glibc-ld.so.cache1.1";
constexpr qsizetype kHeaderSize = 48;  // magic and version, nlibs, len_strings, flags, padding, extension
constexpr qsizetype kEntrySize = 24;   // flags, key, value, osversion, hwcap
constexpr quint8 kEndianUnset = 0;
constexpr quint8 kEndianLittle = 2;
constexpr qint32 kElfLibc6 = 0x0003;
constexpr qint64 kMaxCacheBytes = 64 << 20;

// The flags the loader accepts for this machine's 64-bit programs (_DL_CACHE_DEFAULT_ID).
qint32 hostFlags()
{
#if defined(__x86_64__)
    return 0x0300 | kElfLibc6;  // FLAG_X8664_LIB64
#elif defined(__aarch64__)
    return 0x0a00 | kElfLibc6;  // FLAG_AARCH64_LIB64
#else
#error "unknown machine"
#endif
}

template <typename T> T at(const QByteArray &bytes, qsizetype offset)
{
    T value;
    std::memcpy(&value, bytes.constData() + offset, sizeof(T));
    return value;
}

// The NUL-ended string at offset, or nothing when it runs past the end.
std::optional<QString> stringAt(const QByteArray &bytes, quint32 offset)
{
    if (offset >= quint32(bytes.size()))
        return std::nullopt;
    const qsizetype end = bytes.indexOf('\0', qsizetype(offset));
    if (end < 0)
        return std::nullopt;
    return QString::fromUtf8(bytes.constData() + offset, end - qsizetype(offset));
}

}  // namespace

namespace LoaderCache {

QHash<QString, QStringList> parse(const QByteArray &cache)
{
    QHash<QString, QStringList> table;
    const qsizetype magic = qsizetype(std::strlen(kMagic));
    if (cache.size() < kHeaderSize || std::memcmp(cache.constData(), kMagic, size_t(magic)) != 0)
        return table;
    const quint8 endian = quint8(cache.at(28));
    if (endian != kEndianUnset && endian != kEndianLittle)
        return table;
    const quint32 count = at<quint32>(cache, 20);
    if (count > quint32((cache.size() - kHeaderSize) / kEntrySize))
        return table;
    for (quint32 i = 0; i < count; ++i) {
        const qsizetype entry = kHeaderSize + qsizetype(i) * kEntrySize;
        const qint32 flags = at<qint32>(cache, entry);
        if (flags != hostFlags() && flags != 1)
            continue;
        // Offsets count from the start of the file, where the header of this layout stands.
        const auto key = stringAt(cache, at<quint32>(cache, entry + 4));
        const auto value = stringAt(cache, at<quint32>(cache, entry + 8));
        if (key && value && !key->isEmpty() && value->startsWith(QLatin1Char('/')))
            table[*key].append(*value);
    }
    return table;
}

QHash<QString, QStringList> read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parse(file.read(kMaxCacheBytes));
}

}  // namespace LoaderCache
