/*
 * Reads what an ELF file asks of the dynamic loader by seeking to and reading fixed-size
 * structures. read checks the header, collects the PT_LOAD headers and the first PT_DYNAMIC one,
 * then walks the dynamic entries up to DT_NULL. The DT_STRTAB address is turned into a file offset
 * through the load segment that covers it. The DT_NEEDED, DT_RPATH and DT_RUNPATH strings are then
 * read from that offset. Caps on header count, entry count and string length bound the work done
 * on a damaged file.
 */
#include "installer/core/elf_dynamic.h"

#include <cstring>
#include <elf.h>
#include <limits>
#include <vector>

namespace {

// Loader strings are short; a longer one is a broken file.
constexpr qint64 kMaxString = 4096;
constexpr int kMaxHeaders = 4096;
constexpr quint64 kMaxDynamicEntries = 1 << 16;

// Offsets a qint64 cannot hold are rejected before seeking, and a short read counts as failure.
template <typename T> bool readAt(QIODevice &file, quint64 offset, T *out)
{
    if (offset > quint64(std::numeric_limits<qint64>::max()) || !file.seek(qint64(offset)))
        return false;
    return file.read(reinterpret_cast<char *>(out), sizeof(T)) == qint64(sizeof(T));
}

std::optional<QString> stringAt(QIODevice &file, quint64 offset, quint64 available)
{
    if (offset > quint64(std::numeric_limits<qint64>::max()) || !file.seek(qint64(offset)))
        return std::nullopt;
    // At most the bytes left in the string table are read, capped at kMaxString; with 10 bytes
    // left and no NUL among them the result is nullopt.
    const QByteArray bytes = file.read(qint64(std::min<quint64>(available, kMaxString)));
    const qsizetype end = bytes.indexOf('\0');
    if (end < 0)
        return std::nullopt;
    return QString::fromUtf8(bytes.left(end));
}

}  // namespace

namespace ElfDynamic {

quint16 hostMachine()
{
#if defined(__x86_64__)
    return EM_X86_64;
#elif defined(__aarch64__)
    return EM_AARCH64;
#else
#error "unknown machine"
#endif
}

std::optional<Info> read(QIODevice &file)
{
    Elf64_Ehdr header;
    // Only 64-bit little-endian files whose program header size equals Elf64_Phdr pass, so each
    // header can be read straight into the struct.
    if (!readAt(file, 0, &header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB ||
        header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phnum > kMaxHeaders)
        return std::nullopt;
    std::vector<Elf64_Phdr> loads;
    std::optional<Elf64_Phdr> dynamic;
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr ph;
        if (!readAt(file, header.e_phoff + quint64(i) * sizeof(Elf64_Phdr), &ph))
            return std::nullopt;
        if (ph.p_type == PT_LOAD)
            loads.push_back(ph);
        else if (ph.p_type == PT_DYNAMIC && !dynamic)
            dynamic = ph;
    }
    Info info;
    info.machine = header.e_machine;
    if (!dynamic)
        return info;  // a static program needs nothing

    std::vector<Elf64_Dyn> entries;
    // The walk ends at the segment's file size, at kMaxDynamicEntries, or at DT_NULL, whichever
    // comes first.
    for (quint64 off = 0; off + sizeof(Elf64_Dyn) <= dynamic->p_filesz && entries.size() < kMaxDynamicEntries;
         off += sizeof(Elf64_Dyn)) {
        Elf64_Dyn entry;
        if (!readAt(file, dynamic->p_offset + off, &entry))
            return std::nullopt;
        if (entry.d_tag == DT_NULL)
            break;
        entries.push_back(entry);
    }
    quint64 strtab = 0, strsz = 0;
    bool hasStrtab = false;
    for (const Elf64_Dyn &e : entries) {
        if (e.d_tag == DT_STRTAB) {
            strtab = e.d_un.d_ptr;
            hasStrtab = true;
        } else if (e.d_tag == DT_STRSZ) {
            strsz = e.d_un.d_val;
        }
    }
    // DT_STRTAB is an address; the load segment that holds it says where it lies in the file.
    std::optional<quint64> strOffset;
    for (const Elf64_Phdr &load : loads) {
        // Example: strtab 0x400 in a segment with vaddr 0, p_offset 0 and filesz 0x1000 lies at
        // file offset 0x400, and strsz is clipped to the 0xC00 bytes left in that segment.
        if (hasStrtab && strtab >= load.p_vaddr && strtab - load.p_vaddr < load.p_filesz) {
            strOffset = load.p_offset + (strtab - load.p_vaddr);
            strsz = std::min(strsz, load.p_filesz - (strtab - load.p_vaddr));
            break;
        }
    }
    for (const Elf64_Dyn &e : entries) {
        if (e.d_tag != DT_NEEDED && e.d_tag != DT_RPATH && e.d_tag != DT_RUNPATH)
            continue;
        // A string entry with no located string table, or with an index at or past strsz, fails
        // the whole read.
        if (!strOffset || e.d_un.d_val >= strsz)
            return std::nullopt;
        const auto text = stringAt(file, *strOffset + e.d_un.d_val, strsz - e.d_un.d_val);
        if (!text)
            return std::nullopt;
        if (e.d_tag == DT_NEEDED) {
            info.needed.append(*text);
        } else if (e.d_tag == DT_RPATH) {
            info.rpath += text->split(QLatin1Char(':'), Qt::SkipEmptyParts);
        } else {
            info.runpath += text->split(QLatin1Char(':'), Qt::SkipEmptyParts);
            // This records the tag even when its value splits into nothing, which an empty runpath
            // list alone cannot show.
            info.hasRunpath = true;
        }
    }
    return info;
}

}  // namespace ElfDynamic
