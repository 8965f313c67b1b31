/*
 * Tests for copying an app bundle tree, unpacking and reading zip archives, and measuring a
 * folder's size, all on real files in temporary folders. Bundles sealed by makeBundle give a
 * manifest and signature to check a copy or an unpacked zip against, so a check passes only if
 * each file's type, mode, hash and link target survives. Zips come from three writers: the
 * release-style zipFolder, a libarchive writer whose entries may carry hostile names and links,
 * and a Python zipfile script that can stream records with their sizes after the data. Failure
 * cases check both the errno and the Chinese text a ToolResult carries.
 */
#include "installer/core/folder_size.h"
#include "installer/core/seal.h"
#include "installer/core/testing/test_bundle.h"
#include "installer/core/tree_copy.h"
#include "installer/core/zip_extract.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

namespace {

// A zip holding the given entries: name → content; a name ending in "/" is a folder, "@target" a link.
bool writeZip(const QString &path, const QList<QPair<QByteArray, QByteArray>> &entries)
{
    // Entries are written in list order, so a link entry can come before an entry whose path goes
    // through it.
    archive *a = archive_write_new();
    archive_write_set_format_zip(a);
    if (archive_write_open_filename(a, QFile::encodeName(path).constData()) != ARCHIVE_OK)
        return false;
    for (const auto &[name, content] : entries) {
        archive_entry *e = archive_entry_new();
        archive_entry_set_pathname(e, name.constData());
        // A leading @ in the content is tested before the trailing slash, so it always makes a
        // link whose target is the rest of the content.
        if (content.startsWith('@')) {
            archive_entry_set_filetype(e, AE_IFLNK);
            archive_entry_set_symlink(e, content.mid(1).constData());
            // Links get mode 0777, folders 0755 and files 0644, so unpacked modes can be told
            // apart.
            archive_entry_set_perm(e, 0777);
        } else if (name.endsWith('/')) {
            archive_entry_set_filetype(e, AE_IFDIR);
            archive_entry_set_perm(e, 0755);
        } else {
            archive_entry_set_filetype(e, AE_IFREG);
            archive_entry_set_perm(e, 0644);
            // The size goes into the entry before the header is written, so the header carries the
            // length of the data that follows.
            archive_entry_set_size(e, content.size());
        }
        archive_write_header(a, e);
        // Only regular files have a body; links and folders are a header alone.
        if (!content.startsWith('@') && !name.endsWith('/'))
            archive_write_data(a, content.constData(), size_t(content.size()));
        archive_entry_free(e);
    }
    archive_write_close(a);
    archive_write_free(a);
    return true;
}

using Entries = QList<QPair<QByteArray, QByteArray>>;

}  // namespace

// Declaring the alias as a metatype lets QTest::addColumn<Entries> and QFETCH carry it in a data
// row.
Q_DECLARE_METATYPE(Entries)

class CopyTest : public QObject
{
    Q_OBJECT

private slots:
    void treeCopyKeepsLinksModesAndTimes();
    void treeCopyReportsTheFailingPath();
    void zipRoundTripPassesTheSeal();
    void zipEntriesOutsideAreRefused_data();
    void zipEntriesOutsideAreRefused();
    void zipFailuresSayWhyInChinese();
    void zipEntriesAreReadWhereTheirRecordsStart();
    void folderSizeCountsRegularFilesOnly();
};

void CopyTest::treeCopyKeepsLinksModesAndTimes()
{
    // makeBundle copies /bin/true as the bundle's main program, giving a real executable whose
    // mode and times the copy must keep.
    QTemporaryDir dir;
    auto b = tavo::test::makeBundle(dir.path(), QStringLiteral("Demo.app"), QStringLiteral("id"),
                                    QStringLiteral("/bin/true"));
    // A link to a folder outside must be copied as a link, not followed.
    QVERIFY(QFile::link(QStringLiteral("/etc"), b.path + QStringLiteral("/Contents/etc-link")));
    const QString copy = dir.filePath(QStringLiteral("copy.app"));
    const ToolResult r = TreeCopy::copy(b.path, copy);
    QVERIFY2(r.ok(), qPrintable(r.text));
    QCOMPARE(QFile::symLinkTarget(copy + QStringLiteral("/Contents/etc-link")), QStringLiteral("/etc"));
    QVERIFY(QFileInfo(copy + QStringLiteral("/Contents/etc-link")).isSymLink());
    // The link was added after the bundle was sealed, so it is removed from both trees before the
    // manifests and the seal are compared.
    QFile::remove(copy + QStringLiteral("/Contents/etc-link"));
    QFile::remove(b.path + QStringLiteral("/Contents/etc-link"));
    // Same listing (types, modes, hashes, link targets) as the original.
    QString error;
    // Both manifests share one error string; equal manifests mean the copy matches the original
    // entry by entry.
    QCOMPARE(Seal::manifestOf(copy, &error), Seal::manifestOf(b.path, &error));
    QVERIFY(Seal::verify(copy, b.publicKey).ok());
    struct stat a, c;
    QCOMPARE(::stat(QFile::encodeName(b.path + "/Contents/MacOS/demo"), &a), 0);
    QCOMPARE(::stat(QFile::encodeName(copy + "/Contents/MacOS/demo"), &c), 0);
    // Both seconds and nanoseconds of the modification time must match, so the copy keeps the
    // source's time at full precision.
    QCOMPARE(c.st_mtim.tv_sec, a.st_mtim.tv_sec);
    QCOMPARE(c.st_mtim.tv_nsec, a.st_mtim.tv_nsec);
}

void CopyTest::treeCopyReportsTheFailingPath()
{
    QTemporaryDir dir;
    auto b = tavo::test::makeBundle(dir.path(), QStringLiteral("Demo.app"), QStringLiteral("id"),
                                    QStringLiteral("/bin/true"));
    // An existing destination folder is refused rather than merged into: status 1, errno EEXIST,
    // and text that is the destination path, a colon and the reason.
    QDir().mkpath(dir.filePath(QStringLiteral("exists.app")));
    const ToolResult r = TreeCopy::copy(b.path, dir.filePath(QStringLiteral("exists.app")));
    QCOMPARE(r.status, 1);
    QCOMPARE(r.text, dir.filePath(QStringLiteral("exists.app")) + QStringLiteral(": 已经存在"));
    QCOMPARE(r.err, EEXIST);
    // A missing source is reported with the source's path and ENOENT, before anything is made at
    // the destination.
    const ToolResult missing = TreeCopy::copy(dir.filePath(QStringLiteral("none")), dir.filePath(QStringLiteral("x")));
    QVERIFY(missing.text.endsWith(QStringLiteral("none: 文件不存在")));
    QCOMPARE(missing.err, ENOENT);
}

void CopyTest::zipRoundTripPassesTheSeal()
{
    QTemporaryDir dir;
    auto b = tavo::test::makeBundle(dir.path(), QStringLiteral("Demo.app"), QStringLiteral("id"),
                                    QStringLiteral("/bin/true"));
    const QString zip = dir.filePath(QStringLiteral("Demo.app.zip"));
    QVERIFY(tavo::test::zipFolder(dir.path(), QStringLiteral("Demo.app"), zip));
    // The destination is reached through a linked folder; only links inside the archive are refused.
    QDir().mkpath(dir.filePath(QStringLiteral("real/out")));
    QVERIFY(QFile::link(dir.filePath(QStringLiteral("real")), dir.filePath(QStringLiteral("via"))));
    // via/out resolves to real/out, so the link in the destination path itself must be followed
    // for the unpacked bundle to land in real/out.
    const ToolResult r = ZipExtract::extract(zip, dir.filePath(QStringLiteral("via/out")));
    QVERIFY2(r.ok(), qPrintable(r.text));
    // The seal is checked at the real path, which shows the files landed there with the modes and
    // links zipFolder kept.
    const ToolResult v = Seal::verify(dir.filePath(QStringLiteral("real/out/Demo.app")), b.publicKey);
    QVERIFY2(v.ok(), qPrintable(v.text));
    // readEntry takes one named entry straight from the zip, at most 1 << 20 = 1048576 bytes here,
    // without unpacking the rest.
    const auto plist = ZipExtract::readEntry(zip, QStringLiteral("Demo.app/Contents/Info.plist"), 1 << 20);
    QVERIFY(plist && plist->contains("CFBundleExecutable"));
}

void CopyTest::zipEntriesOutsideAreRefused_data()
{
    // viaLink reaches the destination through a linked folder, showing that following the
    // destination's own link never lets an entry's path escape.
    QTest::addColumn<Entries>("entries");
    QTest::addColumn<bool>("viaLink");
    QTest::newRow("dot dot") << Entries{{"../evil", "x"}} << false;
    QTest::newRow("nested dot dot") << Entries{{"Demo.app/../../evil", "x"}} << false;
    QTest::newRow("absolute") << Entries{{"/tmp/evil", "x"}} << false;
    // The name l/evil looks inside, but l is a link to the parent folder, so writing through it
    // would land outside the destination.
    QTest::newRow("through a link of the archive") << Entries{{"l", "@.."}, {"l/evil", "x"}} << false;
    QTest::newRow("through a link, destination linked") << Entries{{"l", "@.."}, {"l/evil", "x"}} << true;
}

void CopyTest::zipEntriesOutsideAreRefused()
{
    QFETCH(Entries, entries);
    QFETCH(bool, viaLink);
    QTemporaryDir dir;
    const QString zip = dir.filePath(QStringLiteral("a.zip"));
    QVERIFY(writeZip(zip, entries));
    // The destination is out/inner, so a one-step escape would create out/evil and a two-step one
    // dir/evil; both are checked absent afterwards.
    QDir().mkpath(dir.filePath(QStringLiteral("out/inner")));
    if (viaLink)
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("out")), dir.filePath(QStringLiteral("via"))));
    const QString out = dir.filePath(viaLink ? QStringLiteral("via/inner") : QStringLiteral("out/inner"));
    // One outside entry fails the whole extraction, not just that entry.
    QVERIFY(!ZipExtract::extract(zip, out).ok());
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("out/evil"))));
    QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("evil"))));
}

namespace {

// Writes a zip with Python's zipfile: (name, text, deflated) in order; streamed writes sizes after the data.
bool writeZip(const QString &zip, const QList<std::tuple<QString, QString, bool>> &entries, bool streamed)
{
    // The script reads the zip path and the streamed flag, then one name, text and deflate flag
    // per entry starting at argv[3].
    QStringList args{QStringLiteral("-c"), QStringLiteral(R"(
import sys, zipfile
out = open(sys.argv[1], 'wb')
class Stream:  # not seekable, so every record carries a data descriptor
    def write(self, b): return out.write(b)
    def flush(self): out.flush()
z = zipfile.ZipFile(Stream() if sys.argv[2] == '1' else out, 'w')
for i in range(3, len(sys.argv), 3):
    z.writestr(zipfile.ZipInfo(sys.argv[i]), sys.argv[i + 1].encode(),
               zipfile.ZIP_DEFLATED if sys.argv[i + 2] == '1' else zipfile.ZIP_STORED)
z.close(); out.close()
)"),
                     zip, streamed ? QStringLiteral("1") : QStringLiteral("0")};
    for (const auto &[name, text, deflated] : entries)
        args << name << text << (deflated ? QStringLiteral("1") : QStringLiteral("0"));
    QProcess p;
    // waitForFinished also returns false when python3 cannot be started, so a missing interpreter
    // fails the helper rather than hanging.
    p.start(QStringLiteral("/usr/bin/python3"), args);
    return p.waitForFinished() && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

}  // namespace

// Each file listed is read from where its record starts, with the bytes a walk from the start finds, in
// archives written either way; a listing the archive no longer matches still reads the right bytes.
void CopyTest::zipEntriesAreReadWhereTheirRecordsStart()
{
    QTemporaryDir dir;
    const QString zip = dir.filePath(QStringLiteral("a.zip"));
    // Stored and deflated records, one 5003-byte text and A.app/dup written twice give records of
    // uneven length and a name whose later copy must win.
    const QList<std::tuple<QString, QString, bool>> entries{
        {"A.app/first", "one", false}, {"A.app/big", QString(5000, QLatin1Char('x')) + "end", true},
        {"A.app/dup", "older", false}, {"A.app/last", "tail", true},
        {"A.app/dup", "newer", true},
    };
    // The same entries are written seekably and then streamed; streamed records carry their sizes
    // after the data, so each record's start must be found another way.
    for (const bool streamed : {false, true}) {
        QVERIFY(writeZip(zip, entries, streamed));
        const auto listed = ZipExtract::list(zip);
        QVERIFY(listed);
        for (const auto &[name, text, deflated] : entries) {
            const ZipExtract::Entry entry = listed->value(name);
            // Every record after the first starts past byte 0; A.app/first is written first, and
            // the check after the loop pins its start at exactly 0.
            QVERIFY2(entry.start > 0 || name == "A.app/first", qPrintable(name));
            // readEntry is given the listed Entry, so it reads from the recorded start instead of
            // searching by name.
            const auto bytes = ZipExtract::readEntry(zip, name, entry, 1 << 20);
            // A name written twice is what unpacking leaves: the later one.
            QCOMPARE(bytes, std::optional(QByteArray(name == "A.app/dup" ? "newer" : text.toUtf8())));
        }
        QCOMPARE(listed->value(QStringLiteral("A.app/first")).start, 0);
    }
    // This listing comes from the streamed archive and goes stale once the file is rewritten with
    // a different first record.
    const auto stale = ZipExtract::list(zip);
    QVERIFY(writeZip(zip, {{"A.app/other", "moved everything along", false}, {"A.app/last", "tail", true}}, false));
    // The stale start no longer matches A.app/last's record, yet readEntry still returns tail; the
    // 99-byte limit is ample for those 4 bytes.
    QCOMPARE(ZipExtract::readEntry(zip, QStringLiteral("A.app/last"), stale->value(QStringLiteral("A.app/last")), 99),
             std::optional(QByteArray("tail")));
}

void CopyTest::zipFailuresSayWhyInChinese()
{
    QTemporaryDir dir;
    const QString zip = dir.filePath(QStringLiteral("a.zip"));
    // The good entry comes first, so the refusal of ../evil is reached only after unpacking has
    // begun.
    QVERIFY(writeZip(zip, {{"App/file", "x"}, {"../evil", "x"}}));
    QDir().mkpath(dir.filePath(QStringLiteral("out")));
    QDir().mkpath(dir.filePath(QStringLiteral("out2")));
    const ToolResult outside = ZipExtract::extract(zip, dir.filePath(QStringLiteral("out")));
    // The text names the entry as written in the archive, followed by the reason, with no
    // destination path.
    QCOMPARE(outside.text, QStringLiteral("../evil: 路径指向目标文件夹以外"));

    // A destination below a file: the system's reason, with its errno for the caller.
    tavo::test::writeFile(dir.filePath(QStringLiteral("plain")), "file");
    // plain is a file, so the destination plain/out has a part that is not a folder: ENOTDIR is
    // passed back along with the text.
    const ToolResult below = ZipExtract::extract(zip, dir.filePath(QStringLiteral("plain/out")));
    QCOMPARE(below.err, ENOTDIR);
    QCOMPARE(below.text, dir.filePath(QStringLiteral("plain/out")) + QStringLiteral(": 路径中有一部分不是文件夹"));

    const QString junk = dir.filePath(QStringLiteral("junk.zip"));
    // A short file the reader cannot open as a zip archive.
    tavo::test::writeFile(junk, "PK\x03\x04 not really a zip");
    const ToolResult broken = ZipExtract::extract(junk, dir.filePath(QStringLiteral("out2")));
    QVERIFY(!broken.ok());
    // The message starts with the archive's path and a colon, and contains 压缩包.
    QVERIFY2(broken.text.startsWith(junk + QStringLiteral(": ")) && broken.text.contains(QStringLiteral("压缩包")),
             qPrintable(broken.text));
}

void CopyTest::folderSizeCountsRegularFilesOnly()
{
    QTemporaryDir dir;
    // A missing folder measures 0 rather than failing.
    QCOMPARE(folderSize(dir.filePath(QStringLiteral("missing"))), 0);
    tavo::test::writeFile(dir.filePath(QStringLiteral("a/b/file")), QByteArray(10000, 'x'));
    // The link to /usr/bin is neither followed nor counted.
    QFile::link(QStringLiteral("/usr/bin"), dir.filePath(QStringLiteral("a/link")));
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(dir.filePath(QStringLiteral("a/b/file"))), &st), 0);
    // Size counts allocated blocks, st_blocks times 512, not the 10000-byte length; with 4096-byte
    // blocks, for example, the file takes 3 blocks, 12288 bytes. The folders a and a/b add nothing
    // to the total.
    QCOMPARE(folderSize(dir.filePath(QStringLiteral("a"))), qint64(st.st_blocks) * 512);
}

// Supplies main with a QCoreApplication; the .moc include adds the Q_OBJECT code for CopyTest.
QTEST_GUILESS_MAIN(CopyTest)
#include "copy_test.moc"
