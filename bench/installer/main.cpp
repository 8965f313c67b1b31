// payload-check-bench [LIBRARIES]: the system check reads a program's libraries, and theirs in turn, out of
// the payload. A bundle whose program needs the first of a chain of LIBRARIES (default 3000) libraries, each
// needing the next, is checked as a folder and as a zip of it; the zip's time is printed as a ratio to the
// folder's, both measured here.
#include "installer/core/elf_dynamic.h"
#include "installer/core/payload_files.h"
#include "installer/core/system_check.h"
#include "installer/core/testing/test_bundle.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <elf.h>

namespace {

// A small ELF shared object the check reads as the loader would: one load segment over the whole file and
// a dynamic section naming what it needs and its run path.
QByteArray elfNeeding(const QStringList &needed, const QString &runpath)
{
    QByteArray strings(1, '\0');
    auto add = [&strings](const QString &text) {
        const auto at = quint64(strings.size());
        strings += text.toUtf8() + '\0';
        return at;
    };
    std::vector<Elf64_Dyn> dynamic;
    for (const QString &name : needed)
        dynamic.push_back({DT_NEEDED, {add(name)}});
    dynamic.push_back({DT_RUNPATH, {add(runpath)}});
    const quint64 dynamicAt = sizeof(Elf64_Ehdr) + 2 * sizeof(Elf64_Phdr);
    const quint64 stringsAt = dynamicAt + (dynamic.size() + 3) * sizeof(Elf64_Dyn);
    dynamic.push_back({DT_STRTAB, {stringsAt}});
    dynamic.push_back({DT_STRSZ, {quint64(strings.size())}});
    dynamic.push_back({DT_NULL, {0}});
    const quint64 size = stringsAt + quint64(strings.size());

    Elf64_Ehdr header{};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = ELFCLASS64;
    header.e_ident[EI_DATA] = ELFDATA2LSB;
    header.e_ident[EI_VERSION] = EV_CURRENT;
    header.e_type = ET_DYN;
    header.e_machine = ElfDynamic::hostMachine();
    header.e_version = EV_CURRENT;
    header.e_phoff = sizeof(Elf64_Ehdr);
    header.e_ehsize = sizeof(Elf64_Ehdr);
    header.e_phentsize = sizeof(Elf64_Phdr);
    header.e_phnum = 2;
    Elf64_Phdr load{};
    load.p_type = PT_LOAD;
    load.p_filesz = load.p_memsz = size;
    Elf64_Phdr dyn{};
    dyn.p_type = PT_DYNAMIC;
    dyn.p_offset = dyn.p_vaddr = dynamicAt;
    dyn.p_filesz = dyn.p_memsz = dynamic.size() * sizeof(Elf64_Dyn);

    QByteArray out;
    out.append(reinterpret_cast<const char *>(&header), sizeof header);
    out.append(reinterpret_cast<const char *>(&load), sizeof load);
    out.append(reinterpret_cast<const char *>(&dyn), sizeof dyn);
    out.append(reinterpret_cast<const char *>(dynamic.data()), qsizetype(dynamic.size() * sizeof(Elf64_Dyn)));
    return out + strings;
}

QString libraryName(int i) { return QStringLiteral("libchain%1.so").arg(i, 4, 10, QLatin1Char('0')); }

// Seconds of one check; the missing names must be exactly the chain's end.
double timeCheck(const PayloadFiles &payload, const QString &expectMissing)
{
    QElapsedTimer clock;
    clock.start();
    const auto missing = SystemCheck::missingLibraries(payload, QStringLiteral("Contents/MacOS/demo"));
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    if (missing != QStringList{expectMissing}) {
        std::fprintf(stderr, "unexpected result: %s\n", qPrintable(missing.value_or(QStringList{"(none)"}).join(' ')));
        std::exit(1);
    }
    return seconds;
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 3000;
    if (count < 1) {
        std::fprintf(stderr, "usage: payload-check-bench [LIBRARIES]\n");
        return 2;
    }
    QTemporaryDir dir;
    const QString bundle = dir.filePath(QStringLiteral("Demo.app"));
    QDir().mkpath(bundle + QStringLiteral("/Contents/MacOS"));
    QDir().mkpath(bundle + QStringLiteral("/Contents/lib"));
    tavo::test::writeFile(bundle + QStringLiteral("/Contents/MacOS/demo"),
                          elfNeeding({libraryName(0)}, QStringLiteral("$ORIGIN/../lib")));
    for (int i = 0; i < count; ++i)
        tavo::test::writeFile(bundle + QStringLiteral("/Contents/lib/") + libraryName(i),
                              elfNeeding({libraryName(i + 1)}, QStringLiteral("$ORIGIN")));
    const QString zip = dir.filePath(QStringLiteral("Demo.app.zip"));
    if (!tavo::test::zipFolder(dir.path(), QStringLiteral("Demo.app"), zip)) {
        std::fprintf(stderr, "could not zip the bundle\n");
        return 1;
    }
    // The chain's last library names one nothing provides.
    const QString end = libraryName(count);
    const double folder = timeCheck(PayloadFiles::folder(bundle), end);
    QElapsedTimer listing;
    listing.start();
    const PayloadFiles zipped = PayloadFiles::zip(zip, QStringLiteral("Demo.app"));
    const double list = double(listing.nsecsElapsed()) / 1e9;
    const double check = timeCheck(zipped, end);
    std::printf("%d chained libraries: folder %.3f s, zip %.3f s (listing %.3f s, check %.3f s), zip/folder %.1f\n",
                count, folder, list + check, list, check, (list + check) / folder);
    return 0;
}
