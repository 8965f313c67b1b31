/*
 * Qt tests for LinkExtractor::extract. One data-driven test puts each kind of space between two
 * links and expects both links back whole. The other checks that a zero-width space inside a link
 * is removed instead of splitting the link.
 */
#include "uploader/core/text/link_extractor.h"

#include <QTest>

class LinkExtractorTest : public QObject
{
    Q_OBJECT

private slots:
    void splitsAtEverySpace_data()
    {
        QTest::addColumn<QString>("between");
        QTest::newRow("ascii space") << QStringLiteral(" ");
        QTest::newRow("line break") << QStringLiteral("\r\n");
        QTest::newRow("tab") << QStringLiteral("\t");
        QTest::newRow("em space") << QStringLiteral("\u2003");
        QTest::newRow("thin space") << QStringLiteral("\u2009");
        QTest::newRow("en space") << QStringLiteral("\u2002");
        QTest::newRow("narrow no-break space") << QStringLiteral("\u202F");
        QTest::newRow("line separator") << QStringLiteral("\u2028");
        QTest::newRow("paragraph separator") << QStringLiteral("\u2029");
        QTest::newRow("next line") << QStringLiteral("\u0085");
        QTest::newRow("ideographic space") << QStringLiteral("\u3000");
        QTest::newRow("no-break space") << QStringLiteral("\u00A0");
        // A run that mixes kinds of space must still yield no empty or extra token.
        QTest::newRow("several kinds") << QStringLiteral(" \u2003\u2028 ");
    }

    void splitsAtEverySpace()
    {
        QFETCH(QString, between);
        // The separator also follows the leading Chinese text and the last link, so splitting
        // after plain text and at the very end is covered.
        const QString text = QStringLiteral("看这个") + between + QStringLiteral("https://a.com/x") + between +
                             QStringLiteral("https://b.com/y") + between;
        QCOMPARE(LinkExtractor::extract(text),
                 (QStringList{QStringLiteral("https://a.com/x"), QStringLiteral("https://b.com/y")}));
    }

    void zeroWidthCharactersJoinRatherThanSplit()
    {
        QCOMPARE(LinkExtractor::extract(QStringLiteral("https://a.com/\u200Bxy")),
                 QStringList{QStringLiteral("https://a.com/xy")});
    }
};

QTEST_GUILESS_MAIN(LinkExtractorTest)
#include "link_extractor_test.moc"
