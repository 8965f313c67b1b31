/*
 * Tests how AppMark picks its logo picture, its extents, and that the picture is decided once per
 * process. initTestCase writes two files into a temporary directory: a valid 8×8 PNG, and a file
 * named .png whose contents are text. The other slots use these two paths as the good and bad
 * sources.
 */
#include "qt/widgets/app_mark.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

class AppMarkTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void imageSources();
    void extents_data();
    void extents();
    void decidedOncePerProcess();

private:
    QTemporaryDir m_dir;
    QString m_good;
    QString m_bad;
};

void AppMarkTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_good = m_dir.filePath(QStringLiteral("good.png"));
    QImage img(8, 8, QImage::Format_ARGB32);
    img.fill(Qt::red);
    QVERIFY(img.save(m_good));
    // Named logo.png like the bundle logo path, while its bytes cannot be decoded as an image.
    m_bad = m_dir.filePath(QStringLiteral("logo.png"));
    QFile bad(m_bad);
    QVERIFY(bad.open(QIODevice::WriteOnly));
    bad.write("not a picture");
}

void AppMarkTest::imageSources()
{
    const QString missing = m_dir.filePath(QStringLiteral("missing/logo.png"));
    // An unreadable bundle logo wins over a good TAVO_LOGO: no picture.
    QVERIFY(!AppMark::loadImage(m_bad, m_good));
    QVERIFY(AppMark::loadImage(m_good, std::nullopt));
    // A missing bundle logo falls back to the second source, here the good picture.
    QVERIFY(AppMark::loadImage(missing, m_good));
    QVERIFY(!AppMark::loadImage(missing, m_bad));
    QVERIFY(!AppMark::loadImage(missing, std::nullopt));
    // An empty override counts the same as none.
    QVERIFY(!AppMark::loadImage(missing, QString()));
    QVERIFY(AppMark::bundleLogoPath().endsWith(QStringLiteral("/Resources/logo.png")));
}

void AppMarkTest::extents_data()
{
    QTest::addColumn<bool>("spinning");
    QTest::addColumn<bool>("image");
    QTest::addColumn<double>("side");
    QTest::newRow("picture only") << false << true << 35.0;
    QTest::newRow("spinning with picture") << true << true << 42.0;
    QTest::newRow("spinning without picture") << true << false << 42.0;
    QTest::newRow("nothing") << false << false << 0.0;
}

void AppMarkTest::extents()
{
    QFETCH(bool, spinning);
    QFETCH(bool, image);
    QFETCH(double, side);
    // At size 28 the picture-only side is 35 and the spinning side 42, with or without a picture;
    // with neither, the mark takes no space.
    QCOMPARE(AppMark::extent(28, spinning, image), side);
}

void AppMarkTest::decidedOncePerProcess()
{
    qputenv("TAVO_LOGO", m_good.toUtf8());
    const bool first = AppMark::image().has_value();
    QVERIFY(first);  // no bundle next to the test binary, so the variable decides
    qputenv("TAVO_LOGO", m_bad.toUtf8());
    // Pointing the variable at the bad file after the first call changes nothing: the answer is
    // kept for the process.
    QCOMPARE(AppMark::image().has_value(), first);
    AppMark mark(28, false);
    QCOMPARE(mark.sizeHint(), QSize(35, 35));
    AppMark spinning(28, true);
    QCOMPARE(spinning.sizeHint(), QSize(42, 42));
    spinning.resize(spinning.sizeHint());
    // Grabbing checks that the spinning mark paints at its own size.
    QVERIFY(!spinning.grab().isNull());
}

QTEST_MAIN(AppMarkTest)
#include "app_mark_test.moc"
