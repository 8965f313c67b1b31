#include "installer/core/system_check.h"

#include <cstring>
#include <dlfcn.h>
#include <elf.h>

namespace {

template <typename T> bool readAt(const QByteArray &bytes, quint64 offset, T *out)
{
    if (offset > quint64(bytes.size()) || quint64(bytes.size()) - offset < sizeof(T))
        return false;
    std::memcpy(out, bytes.constData() + offset, sizeof(T));
    return true;
}

}  // namespace

namespace SystemCheck {

std::optional<QStringList> neededLibraries(const QByteArray &elf)
{
    Elf64_Ehdr header;
    if (!readAt(elf, 0, &header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB ||
        header.e_shentsize != sizeof(Elf64_Shdr))
        return std::nullopt;
    QStringList needed;
    for (int i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr dynamic;
        if (!readAt(elf, header.e_shoff + quint64(i) * sizeof(Elf64_Shdr), &dynamic))
            return std::nullopt;
        if (dynamic.sh_type != SHT_DYNAMIC)
            continue;
        Elf64_Shdr strings;
        if (!readAt(elf, header.e_shoff + quint64(dynamic.sh_link) * sizeof(Elf64_Shdr), &strings))
            return std::nullopt;
        for (quint64 off = 0; off + sizeof(Elf64_Dyn) <= dynamic.sh_size; off += sizeof(Elf64_Dyn)) {
            Elf64_Dyn entry;
            if (!readAt(elf, dynamic.sh_offset + off, &entry) || entry.d_tag == DT_NULL)
                break;
            if (entry.d_tag != DT_NEEDED || entry.d_un.d_val >= strings.sh_size)
                continue;
            const quint64 start = strings.sh_offset + entry.d_un.d_val;
            if (start >= quint64(elf.size()))
                return std::nullopt;
            const qsizetype end = elf.indexOf('\0', qsizetype(start));
            if (end < 0)
                return std::nullopt;
            needed.append(QString::fromUtf8(elf.mid(qsizetype(start), end - qsizetype(start))));
        }
    }
    return needed;
}

QStringList missingLibraries(const QStringList &needed)
{
    QStringList missing;
    for (const QString &name : needed) {
        // The loader's own search (cache, default folders, LD_LIBRARY_PATH); already loaded ones are free.
        const QByteArray raw = name.toUtf8();
        void *handle = dlopen(raw.constData(), RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
        if (!handle)
            handle = dlopen(raw.constData(), RTLD_LAZY | RTLD_LOCAL);
        if (handle)
            dlclose(handle);
        else
            missing.append(name);
    }
    return missing;
}

QString missingMessage(const QStringList &missing)
{
    return QStringLiteral("需要 ") + missing.join(QStringLiteral("、")) + QStringLiteral(" 运行库");
}

}  // namespace SystemCheck
