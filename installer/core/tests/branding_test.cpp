/*
 * Unit tests, run by Qt Test without a GUI, for how the installer reads its branding from a
 * property-list map, parses a declared payload size and its command-line options, finds its
 * payload and version, and refuses property lists nested too deep. Each data-driven pair has a
 * *_data slot that builds named rows and a body that fetches those columns by name, so the column
 * names and types in each pair must match. Branding::fromInfo gets plain QVariantMaps, while
 * payloadAndVersion and deepNestingIsRefused lay out real folders in a QTemporaryDir for the
 * Installer to read from disk.
 */
#include "installer/core/branding.h"
#include "installer/core/installer.h"
#include "installer/core/installer_options.h"
#include "installer/core/property_list.h"
#include "installer/core/testing/test_bundle.h"

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using tavo::test::writeFile;
using tavo::test::writePlist;

// Each private slot is one test case run by QTEST_GUILESS_MAIN; a slot named X_data supplies the
// rows that slot X is run once for.
class BrandingTest : public QObject
{
    Q_OBJECT

private slots:
    void defaults();
    void stringKeys_data();
    void stringKeys();
    void chips_data();
    void chips();
    void payloadBytes_data();
    void payloadBytes();
    void options_data();
    void options();
    void payloadAndVersion();
    void deepNestingIsRefused();
};

void BrandingTest::defaults()
{
    // An empty map leaves every key out, so these comparisons pin the fallback values used when
    // the installer's Info.plist has no branding keys.
    const Branding b = Branding::fromInfo({});
    QCOMPARE(b.payloadName, QStringLiteral("Velmora Tavo.app"));
    QCOMPARE(b.display, QStringLiteral("Velmora Tavo"));
    QCOMPARE(b.targetID, QString::fromLatin1(Branding::kUploaderBundleID));
    QCOMPARE(b.tagline, QStringLiteral("本机转码 · 直传存储 · 链接下载"));
    QCOMPARE(b.note, QString());
    QCOMPARE(b.chips.size(), 3);
    QCOMPARE(b.chips[0],
             (Branding::Chip{QStringLiteral("cpu"), QStringLiteral("本机转码"), QStringLiteral("用这台电脑压片")}));
    QCOMPARE(b.chips[2].icon, QStringLiteral("checkmark.seal"));
}

void BrandingTest::stringKeys_data()
{
    // Each row stores the same value under both the display-name and payload-name keys; display
    // and payload are what must come back, the text itself or the defaults d and p.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("payload");
    const QString d = QStringLiteral("Velmora Tavo");
    const QString p = QStringLiteral("Velmora Tavo.app");
    QTest::newRow("text") << QVariant(QStringLiteral("X")) << QStringLiteral("X") << QStringLiteral("X");
    QTest::newRow("empty") << QVariant(QString()) << d << p;
    QTest::newRow("number") << QVariant(qint64(7)) << d << p;
    // A date and an array are refused rather than converted to text, just as a number is.
    QTest::newRow("date") << QVariant(QDateTime::currentDateTimeUtc()) << d << p;
    QTest::newRow("array") << QVariant(QVariantList{QStringLiteral("X")}) << d << p;
    // Names that would reach outside the destination, where root removes and moves them.
    QTest::newRow("slash") << QVariant(QStringLiteral("../x")) << d << p;
    QTest::newRow("dot dot") << QVariant(QStringLiteral("..")) << d << p;
    QTest::newRow("dot") << QVariant(QStringLiteral(".")) << d << p;
    // A string holding a NUL character in the middle is refused too, so both names fall back to
    // the defaults.
    QTest::newRow("nul") << QVariant(QStringLiteral("a") + QChar(0) + QStringLiteral("b")) << d << p;
}

void BrandingTest::stringKeys()
{
    QFETCH(QVariant, value);
    QFETCH(QString, display);
    QFETCH(QString, payload);
    // Only the two name keys are given, so any other field of the Branding keeps its default and
    // plays no part here.
    const Branding b = Branding::fromInfo(
        {{QStringLiteral("InstallerDisplayName"), value}, {QStringLiteral("InstallerPayloadName"), value}});
    QCOMPARE(b.display, display);
    QCOMPARE(b.payloadName, payload);
}

void BrandingTest::chips_data()
{
    // info is a partial property list and chips the expected list, one icon|title|sub string per
    // chip. The rows show that a chip exists only where its InstallerChipNTitle is a string, even
    // an empty one, that a missing or empty icon becomes sparkles and a missing sub becomes empty,
    // and that once any chip title is given the three default chips are not used.
    QTest::addColumn<QVariantMap>("info");
    QTest::addColumn<QStringList>("chips");  // icon|title|sub per chip
    QTest::newRow("only the second title") << QVariantMap{{QStringLiteral("InstallerChip2Title"), QStringLiteral("X")}}
                                           << QStringList{QStringLiteral("sparkles|X|")};
    QTest::newRow("empty first title") << QVariantMap{{QStringLiteral("InstallerChip1Title"), QString()}}
                                       << QStringList{QStringLiteral("sparkles||")};
    QTest::newRow("number title makes no chip")
        << QVariantMap{{QStringLiteral("InstallerChip1Title"), 5},
                       {QStringLiteral("InstallerChip3Title"), QStringLiteral("C")},
                       {QStringLiteral("InstallerChip3Icon"), QString()},
                       {QStringLiteral("InstallerChip3Sub"), QStringLiteral("s")}}
        << QStringList{QStringLiteral("sparkles|C|s")};
    // Chip 2 is absent and leaves no gap; the chips come out in key-number order, 1 then 3, each
    // with its own icon or the sparkles fallback.
    QTest::newRow("two in order") << QVariantMap{{QStringLiteral("InstallerChip3Title"), QStringLiteral("C")},
                                                 {QStringLiteral("InstallerChip1Title"), QStringLiteral("A")},
                                                 {QStringLiteral("InstallerChip1Icon"), QStringLiteral("cpu")}}
                                  << QStringList{QStringLiteral("cpu|A|"), QStringLiteral("sparkles|C|")};
}

void BrandingTest::chips()
{
    QFETCH(QVariantMap, info);
    QFETCH(QStringList, chips);
    QStringList got;
    // Joining each chip's fields into one string lets a single QCOMPARE of the lists show which
    // chip and which field differ.
    for (const auto &c : Branding::fromInfo(info).chips)
        got << c.icon + QLatin1Char('|') + c.title + QLatin1Char('|') + c.sub;
    QCOMPARE(got, chips);
}

void BrandingTest::payloadBytes_data()
{
    // declaredPayloadBytes accepts a non-negative integer, or a string of decimal digits with at
    // most a leading plus; every other input, including a null QVariant, gives 0, so 0 stands for
    // both zero and not declared.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<qint64>("bytes");
    QTest::newRow("number") << QVariant(qint64(5000000)) << qint64(5000000);
    QTest::newRow("digits") << QVariant(QStringLiteral("5000000")) << qint64(5000000);
    QTest::newRow("plus") << QVariant(QStringLiteral("+7")) << qint64(7);
    QTest::newRow("minus") << QVariant(QStringLiteral("-7")) << qint64(0);
    QTest::newRow("fraction") << QVariant(QStringLiteral("7.5")) << qint64(0);
    QTest::newRow("letters") << QVariant(QStringLiteral("abc")) << qint64(0);
    // Surrounding spaces are not trimmed: " 7" and "7 " are refused as whole strings rather than
    // read as 7.
    QTest::newRow("leading space") << QVariant(QStringLiteral(" 7")) << qint64(0);
    QTest::newRow("trailing space") << QVariant(QStringLiteral("7 ")) << qint64(0);
    QTest::newRow("sign only") << QVariant(QStringLiteral("+")) << qint64(0);
    // Twenty nines exceed qint64's largest value, about 9.22e18, so the parse fails and 0 comes
    // back instead of a wrapped or clamped number.
    QTest::newRow("beyond 64 bits") << QVariant(QStringLiteral("99999999999999999999")) << qint64(0);
    QTest::newRow("zero") << QVariant(qint64(0)) << qint64(0);
    // A negative number given as a number, not only as text, also gives 0.
    QTest::newRow("negative number") << QVariant(qint64(-3)) << qint64(0);
    QTest::newRow("missing") << QVariant() << qint64(0);
}

void BrandingTest::payloadBytes()
{
    QFETCH(QVariant, value);
    QFETCH(qint64, bytes);
    QCOMPARE(declaredPayloadBytes(value), bytes);
}

void BrandingTest::options_data()
{
    // args leave out the program name, which the body prepends. error holds only the first line of
    // the usage error; whenever it is set, the body also checks that the usage text follows it.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("dest");
    QTest::addColumn<bool>("isDefault");
    QTest::addColumn<bool>("autoStart");
    QTest::addColumn<QString>("error");  // the usage error's first line; empty: none
    const QString def = QString::fromLatin1(InstallerOptions::kDefaultDest);
    QTest::newRow("none") << QStringList{} << def << true << false << QString();
    QTest::newRow("dest and auto") << QStringList{"--dest", "/srv/Apps", "--auto"} << "/srv/Apps" << false << true
                                   << QString();
    // --dest as the last word leaves the default folder and reports the problem, but the earlier
    // --auto still took effect.
    QTest::newRow("dest last") << QStringList{"--auto", "--dest"} << def << true << true
                               << QStringLiteral("参数 --dest 后面少了文件夹");
    QTest::newRow("dest empty") << QStringList{"--dest", ""} << def << true << false
                                << QStringLiteral("参数 --dest 后面的文件夹是空的");
    // --dest takes the next word as the folder even when that word is --auto, and in this row
    // autoStart is still set.
    QTest::newRow("dest takes the next word")
        << QStringList{"--dest", "--auto"} << "--auto" << false << true << QString();
    // A path is kept exactly as typed, so /opt/ with its trailing slash counts as not the default.
    QTest::newRow("trailing slash is not the default")
        << QStringList{"--dest", "/opt/"} << "/opt/" << false << false << QString();
    // Only the first --dest counts; a later one is ignored without an error.
    QTest::newRow("first dest counts") << QStringList{"--dest", "a", "--dest", "b"} << "a" << false << false
                                       << QString();
    // A tilde is not expanded and the relative path is stored as given.
    QTest::newRow("relative kept") << QStringList{"--dest", "~/x"} << "~/x" << false << false << QString();
    // Qt's own options are skipped without an error, whether they take a separate value (-platform
    // xcb, --display :1), an attached one (--style=fusion) or none (-reverse).
    QTest::newRow("Qt's own options pass")
        << QStringList{"-platform", "xcb", "--dest", "/srv", "--style=fusion", "-reverse", "--display", ":1"} << "/srv"
        << false << false << QString();
    // -reverse takes no value, so the following /srv is a stray word of ours and is reported as
    // unknown.
    QTest::newRow("a word after a lone Qt option is ours")
        << QStringList{"-reverse", "/srv"} << def << true << false << QStringLiteral("不认识的参数：/srv");
    // Only the first problem is reported: the unknown --x, not the missing folder after --dest.
    QTest::newRow("the first problem is told")
        << QStringList{"--x", "--dest"} << def << true << false << QStringLiteral("不认识的参数：--x");
}

void BrandingTest::options()
{
    QFETCH(QStringList, args);
    QFETCH(QString, dest);
    QFETCH(bool, isDefault);
    QFETCH(bool, autoStart);
    QFETCH(QString, error);
    // parse expects argv[0] first, so a program path is put in front of every row's words.
    args.prepend(QStringLiteral("/path/TavoInstaller"));
    const InstallerOptions o = InstallerOptions::parse(args);
    QCOMPARE(o.destDir, dest);
    QCOMPARE(o.isDefaultDest(), isDefault);
    QCOMPARE(o.autoStart, autoStart);
    // section keeps the text before the first newline, which is the line each row names.
    QCOMPARE(o.error.section(QLatin1Char('\n'), 0, 0), error);
    if (!error.isEmpty())
        QVERIFY(o.error.contains(QStringLiteral("用法：TavoInstaller")));
}

void BrandingTest::payloadAndVersion()
{
    // InstallerBundle pairs a Contents path with the installer's own Info map; payloadFolder()
    // derives the payload location from it, and the payload's Info.plist written there sets
    // version 3.1 for the folder form.
    QTemporaryDir dir;
    const QString contents = dir.filePath(QStringLiteral("TavoInstaller.app/Contents"));
    const QVariantMap info{{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0-installer")}};
    const InstallerBundle bundle{contents, info};
    const QString folder = bundle.payloadFolder() + QStringLiteral("/Velmora Tavo.app");
    writePlist(folder + QStringLiteral("/Contents/Info.plist"),
               {{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("3.1")}});

    // With no -payload word and no InstallerPayloadName, the installer looks for the default
    // Velmora Tavo.app in the payload folder and takes the version from that folder's Info.plist.
    Installer plain({QStringLiteral("x")}, bundle, {});
    QCOMPARE(plain.payload(), folder);
    QCOMPARE(plain.version, QStringLiteral("3.1"));

    // Both forms present: the zip is the payload, and the version still comes from the folder form.
    writeFile(folder + QStringLiteral(".zip"), "zip");
    Installer both({QStringLiteral("x")}, bundle, {});
    QCOMPARE(both.payload(), folder + QStringLiteral(".zip"));

    // A payload given on the command line, here a zip: the installer's own version.
    Installer given({QStringLiteral("x"), QStringLiteral("-payload"), folder + QStringLiteral(".zip")}, bundle, {});
    QCOMPARE(given.payload(), folder + QStringLiteral(".zip"));
    QCOMPARE(given.version, QStringLiteral("1.0-installer"));

    // A Contents path with nothing under it and an empty Info map give no payload and no version,
    // so version is an empty string rather than a failure.
    Installer bare({QStringLiteral("x")}, InstallerBundle{dir.filePath(QStringLiteral("none")), {}}, {});
    QCOMPARE(bare.version, QString());
}

void BrandingTest::deepNestingIsRefused()
{
    // nested builds a plist whose dict holds the version key followed by an array nested depth
    // levels deep and closed again.
    auto nested = [](int depth) {
        QByteArray xml = "<plist><dict><key>CFBundleShortVersionString</key><string>9.9</string><key>deep</key>";
        xml += QByteArray("<array>").repeated(depth) + QByteArray("</array>").repeated(depth);
        return xml + "</dict></plist>";
    };
    // At depth 20 the parse succeeds and the version key before the deep array is still read.
    const auto fine = PropertyList::parse(nested(20));
    QVERIFY(fine);
    QCOMPARE(fine->value(QStringLiteral("CFBundleShortVersionString")).toString(), QStringLiteral("9.9"));
    // At 200000 levels the whole parse is refused and returns nothing, rather than recursing that
    // deep or keeping the keys read so far.
    QVERIFY(!PropertyList::parse(nested(200000)));

    // The payload's Info.plist is read before any seal check: such a file falls back to the installer's version.
    QTemporaryDir dir;
    const QString contents = dir.filePath(QStringLiteral("TavoInstaller.app/Contents"));
    const InstallerBundle bundle{contents, {{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0")}}};
    writeFile(bundle.payloadFolder() + QStringLiteral("/Velmora Tavo.app/Contents/Info.plist"), nested(200000));
    Installer deep({QStringLiteral("x")}, bundle, {});
    // The payload's unreadable Info.plist yields no version, so the installer's own 1.0 is used.
    QCOMPARE(deep.version, QStringLiteral("1.0"));
}

// QTEST_GUILESS_MAIN supplies main with a QCoreApplication, and the .moc include adds the Q_OBJECT
// code for a class defined in this .cpp file.
QTEST_GUILESS_MAIN(BrandingTest)
#include "branding_test.moc"
