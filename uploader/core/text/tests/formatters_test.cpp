/*
 * Data-driven Qt tests for the formatters. Each _data slot lists input values with the exact text
 * expected, and the matching slot fetches each row and compares. The rows pin the boundaries where
 * a unit or branch changes and rounding that crosses into the next unit. They also pin what
 * non-finite, negative and huge inputs produce.
 */
#include "uploader/core/text/formatters.h"

#include <QTest>
#include <cmath>
#include <limits>

class FormattersTest : public QObject
{
    Q_OBJECT

private slots:
    void bytes_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << QStringLiteral("0 字节");
        // 999.9 stays under the 1000 threshold because its fraction is dropped before the test,
        // not rounded.
        QTest::newRow("fraction dropped") << 999.9 << QStringLiteral("999 字节");
        QTest::newRow("kilo") << 1000.0 << QStringLiteral("1 KB");
        // 1500.7 is cut to 1500 first, and 1.5 KB then rounds to 2 with KB's zero decimals.
        QTest::newRow("1500.7 counts 1500") << 1500.7 << QStringLiteral("2 KB");
        // 999600 bytes is 999.6 KB, which rounds to 1000 KB and so moves on to MB. There, 0.9996
        // rounded to one decimal is 1.0, trimmed to 1.
        QTest::newRow("kilo rounds up to mega") << 999600.0 << QStringLiteral("1 MB");
        QTest::newRow("mega one decimal") << 1550000.0 << QStringLiteral("1.6 MB");
        QTest::newRow("mega trailing zero") << 2000000.0 << QStringLiteral("2 MB");
        // 1234567890 bytes is 1.23456789 GB, rounded to two decimals.
        QTest::newRow("giga two decimals") << 1234567890.0 << QStringLiteral("1.23 GB");
        QTest::newRow("giga trimmed") << 1500000000.0 << QStringLiteral("1.5 GB");
        QTest::newRow("tera") << 2.5e12 << QStringLiteral("2.5 TB");
        // NaN gives the same text as 0.0.
        QTest::newRow("not finite") << std::numeric_limits<double>::quiet_NaN() << QStringLiteral("0 字节");
        // The expected 9.22 EB matches the largest qint64, 9223372036854775807 bytes, divided by
        // 10^18.
        QTest::newRow("huge clamps") << 1e300 << QStringLiteral("9.22 EB");
    }
    void bytes()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(fmtBytes(value), text);
    }

    // The time taken reads the same, except that less than a second is said so.
    void duration_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("taken");
        QTest::newRow("0") << 0.0 << QStringLiteral("0 秒") << QStringLiteral("用时不到 1 秒");
        // 0.999 drops to 0 whole seconds, so the taken text says less than a second.
        QTest::newRow("0.999") << 0.999 << QStringLiteral("0 秒") << QStringLiteral("用时不到 1 秒");
        QTest::newRow("1") << 1.0 << QStringLiteral("1 秒") << QStringLiteral("用时 1 秒");
        QTest::newRow("59.999") << 59.999 << QStringLiteral("59 秒") << QStringLiteral("用时 59 秒");
        QTest::newRow("60") << 60.0 << QStringLiteral("1 分 0 秒") << QStringLiteral("用时 1 分 0 秒");
        QTest::newRow("61") << 61.0 << QStringLiteral("1 分 1 秒") << QStringLiteral("用时 1 分 1 秒");
        // 3599.9 is 3599 whole seconds, which is 59 minutes and 59 seconds and still below the
        // hour branch.
        QTest::newRow("3599.9") << 3599.9 << QStringLiteral("59 分 59 秒") << QStringLiteral("用时 59 分 59 秒");
        QTest::newRow("3600") << 3600.0 << QStringLiteral("1 小时 0 分") << QStringLiteral("用时 1 小时 0 分");
        QTest::newRow("3661") << 3661.0 << QStringLiteral("1 小时 1 分") << QStringLiteral("用时 1 小时 1 分");
        // 86400 seconds stays in hours instead of becoming a day.
        QTest::newRow("86400 no days") << 86400.0 << QStringLiteral("24 小时 0 分")
                                       << QStringLiteral("用时 24 小时 0 分");
        // Negative and infinite inputs both read 0 秒 and less than a second.
        QTest::newRow("negative") << -5.0 << QStringLiteral("0 秒") << QStringLiteral("用时不到 1 秒");
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << QStringLiteral("0 秒")
                                  << QStringLiteral("用时不到 1 秒");
    }
    void duration()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QFETCH(QString, taken);
        QCOMPARE(fmtDuration(value), text);
        // Both texts come from one value in each row, so the taken text is checked against the
        // same boundaries as the duration.
        QCOMPARE(fmtTimeTaken(value), taken);
    }

    void minutes_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << 0.0 << QStringLiteral("0 秒");
        QTest::newRow("59.99") << 59.99 << QStringLiteral("59 秒");
        QTest::newRow("60") << 60.0 << QStringLiteral("1 分钟");
        // 89.99 seconds is about 1.4998 minutes, which rounds down to 1.
        QTest::newRow("89.99") << 89.99 << QStringLiteral("1 分钟");
        // 90 seconds is exactly 1.5 minutes, and std::round takes halves away from zero, giving 2.
        QTest::newRow("90 half up") << 90.0 << QStringLiteral("2 分钟");
        QTest::newRow("3600") << 3600.0 << QStringLiteral("60 分钟");
        // 7250 seconds is about 120.83 minutes, rounded to 121.
        QTest::newRow("7250") << 7250.0 << QStringLiteral("121 分钟");
    }
    void minutes()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(fmtMinutes(value), text);
    }
};

QTEST_GUILESS_MAIN(FormattersTest)
#include "formatters_test.moc"
