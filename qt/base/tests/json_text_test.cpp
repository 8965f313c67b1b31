/*
 * Qt Test cases for JsonFields and Utf8::strictOrEmpty. Data-driven rows give each JSON value and
 * the reading each function must return. They cover the edges of the 64-bit range, fractions,
 * values that are not finite, wrong types, lists and texts from a parsed object, and byte
 * sequences that are not valid UTF-8.
 */
#include "qt/base/json_fields.h"
#include "qt/base/utf8.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <cmath>
#include <limits>

// Reading what others wrote: JSON fields taken leniently, bytes decoded strictly.
class JsonTextTest : public QObject
{
    Q_OBJECT

private slots:
    void integers_data()
    {
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("read");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("whole") << QJsonValue(42) << true << qint64(42);
        QTest::newRow("negative") << QJsonValue(-7.0) << true << qint64(-7);
        // 2^53 + 1 cannot be held by a double, so the value is built from a qint64 and must come
        // back exact through toInteger.
        QTest::newRow("2^53 + 1 kept exact")
            << QJsonValue(qint64(9007199254740993)) << true << qint64(9007199254740993);
        // 2^63 - 1024 is still in range and is read as a whole number.
        QTest::newRow("largest double below 2^63")
            << QJsonValue(9223372036854774784.0) << true << qint64(9223372036854774784);
        // The range compares absolute values, so both 2^63 and -2^63 are refused, even though a
        // qint64 could hold -2^63.
        QTest::newRow("2^63") << QJsonValue(9223372036854775808.0) << false << qint64(0);
        QTest::newRow("-2^63") << QJsonValue(-9223372036854775808.0) << false << qint64(0);
        QTest::newRow("fraction") << QJsonValue(1.5) << false << qint64(0);
        // The text "3" is not read as a number.
        QTest::newRow("text") << QJsonValue(QStringLiteral("3")) << false << qint64(0);
        QTest::newRow("bool") << QJsonValue(true) << false << qint64(0);
        // Null and Undefined stand for a JSON null and a missing key.
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << false << qint64(0);
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << false << qint64(0);
    }
    void integers()
    {
        QFETCH(QJsonValue, value);
        QFETCH(bool, read);
        QFETCH(qint64, expected);
        const std::optional<qint64> got = JsonFields::integer(value);
        // The expected value is checked only on rows that read; elsewhere it is 0 and unused.
        QCOMPARE(got.has_value(), read);
        if (read)
            QCOMPARE(*got, expected);
    }

    // The one 64-bit range of every reader: finite, and smaller in size than 2^63, both ways.
    void numbers_data()
    {
        const double inf = std::numeric_limits<double>::infinity();
        QTest::addColumn<QJsonValue>("value");
        QTest::addColumn<bool>("read");
        QTest::addColumn<double>("number");
        // number gives read, integer gives whole, wholePart gives cut, and wholePartClamped gives
        // clamped.
        QTest::addColumn<bool>("whole");
        QTest::addColumn<qint64>("cut");
        QTest::addColumn<qint64>("clamped");
        const qint64 max = std::numeric_limits<qint64>::max();
        const qint64 min = std::numeric_limits<qint64>::min();
        // Fractions are cut toward zero: 12.9 gives 12 and -0.5 gives 0.
        QTest::newRow("fraction") << QJsonValue(12.9) << true << 12.9 << false << qint64(12) << qint64(12);
        QTest::newRow("negative fraction") << QJsonValue(-0.5) << true << -0.5 << false << qint64(0) << qint64(0);
        QTest::newRow("largest below 2^63") << QJsonValue(9223372036854774784.0) << true << 9223372036854774784.0
                                            << true << qint64(9223372036854774784) << qint64(9223372036854774784);
        // Out of range, wholePart gives nothing while wholePartClamped takes the nearer end of
        // qint64.
        QTest::newRow("2^63") << QJsonValue(9223372036854775808.0) << false << 0.0 << false << qint64(0) << max;
        QTest::newRow("-2^63") << QJsonValue(-9223372036854775808.0) << false << 0.0 << false << qint64(0) << min;
        QTest::newRow("1e30") << QJsonValue(1e30) << false << 0.0 << false << qint64(0) << max;
        // Values that are not finite clamp to 0, not to an end.
        QTest::newRow("infinite") << QJsonValue(inf) << false << 0.0 << false << qint64(0) << qint64(0);
        QTest::newRow("minus infinite") << QJsonValue(-inf) << false << 0.0 << false << qint64(0) << qint64(0);
        QTest::newRow("not a number") << QJsonValue(std::nan("")) << false << 0.0 << false << qint64(0) << qint64(0);
        // For the text row only number and integer are checked, because isDouble skips the rest.
        QTest::newRow("text") << QJsonValue(QStringLiteral("12")) << false << 0.0 << false << qint64(0) << qint64(0);
    }
    void numbers()
    {
        QFETCH(QJsonValue, value);
        QFETCH(bool, read);
        QFETCH(double, number);
        QFETCH(bool, whole);
        QFETCH(qint64, cut);
        QFETCH(qint64, clamped);
        QCOMPARE(JsonFields::number(value), read ? std::optional(number) : std::nullopt);
        QCOMPARE(JsonFields::integer(value).has_value(), whole);
        // The double itself, for those who read numbers from elsewhere than JSON (a text stays a text).
        if (value.isDouble()) {
            const double d = value.toDouble();
            // cut is expected only where number read a value, since both use the same 64-bit
            // range.
            QCOMPARE(JsonFields::wholePart(d), read ? std::optional(cut) : std::nullopt);
            QCOMPARE(JsonFields::wholePartClamped(d), clamped);
        }
    }

    void intRange()
    {
        // The bounds of int fit; one past either bound does not.
        QVERIFY(JsonFields::fitsInt(2147483647));
        QVERIFY(JsonFields::fitsInt(-2147483648LL));
        QVERIFY(!JsonFields::fitsInt(2147483648LL));
        QVERIFY(!JsonFields::fitsInt(-2147483649LL));
    }

    void texts()
    {
        const QJsonObject object = QJsonDocument::fromJson(R"({"name": "片名", "empty": "", "n": 3,
            "list": ["a", "b"], "mixed": ["a", 1], "none": []})")
                                       .object();
        QCOMPARE(JsonFields::text(object.value(QStringLiteral("name"))), QStringLiteral("片名"));
        // An empty string still reads as text.
        QCOMPARE(JsonFields::text(object.value(QStringLiteral("empty"))), QString());
        QVERIFY(!JsonFields::text(object.value(QStringLiteral("n"))));
        // A missing key gives Undefined and reads as nothing.
        QVERIFY(!JsonFields::text(object.value(QStringLiteral("missing"))));
        QVERIFY(!JsonFields::nonEmptyText(object.value(QStringLiteral("empty"))));
        QCOMPARE(JsonFields::nonEmptyText(object.value(QStringLiteral("name"))), QStringLiteral("片名"));
        QCOMPARE(JsonFields::texts(object.value(QStringLiteral("list"))), QStringList({"a", "b"}));
        // One item of another type and the whole list reads as none.
        QCOMPARE(JsonFields::texts(object.value(QStringLiteral("mixed"))), QStringList());
        // A string is not a list, and an empty array gives an empty list.
        QCOMPARE(JsonFields::texts(object.value(QStringLiteral("name"))), QStringList());
        QCOMPARE(JsonFields::texts(object.value(QStringLiteral("none"))), QStringList());
    }

    void strictUtf8_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("Chinese") << QByteArray("\xe5\xa4\xb1\xe8\xb4\xa5") << QStringLiteral("失败");
        // Empty input and invalid input both give an empty QString, so the result alone cannot
        // tell them apart.
        QTest::newRow("empty") << QByteArray() << QString();
        // A stray byte, an overlong NUL and an encoded lone surrogate each empty the whole text;
        // nothing is replaced.
        QTest::newRow("stray byte") << QByteArray("ok\xff") << QString();
        QTest::newRow("overlong NUL") << QByteArray("\xc0\x80") << QString();
        QTest::newRow("lone surrogate") << QByteArray("\xed\xa0\x80") << QString();
    }
    void strictUtf8()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QCOMPARE(Utf8::strictOrEmpty(bytes), text);
    }
};

// Runs with only a core application object, without a GUI.
QTEST_GUILESS_MAIN(JsonTextTest)
#include "json_text_test.moc"
