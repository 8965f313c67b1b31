#include "qt/base/graphemes.h"
#include "qt/base/natural_order.h"

#include <QTest>
#include <algorithm>

// Orders and cuts of text that a person sees.
class TextOrderTest : public QObject
{
    Q_OBJECT

private slots:
    void naturalOrder()
    {
        QStringList names = {QStringLiteral("b10.mp4"), QStringLiteral("B2.mkv"), QStringLiteral("a.mp4"),
                             QStringLiteral("b02.mp4"), QStringLiteral("b1.mp4"), QStringLiteral("ｂ3.mp4")};
        std::stable_sort(names.begin(), names.end(), NaturalOrder::lessThan);
        // b02 and B2 have equal value and differ in the next character; full-width ｂ folds to b.
        QCOMPARE(names, QStringList({QStringLiteral("a.mp4"), QStringLiteral("b1.mp4"), QStringLiteral("B2.mkv"),
                                     QStringLiteral("b02.mp4"), QStringLiteral("ｂ3.mp4"), QStringLiteral("b10.mp4")}));
        QVERIFY(NaturalOrder::compare(QStringLiteral("x99999999999999999999"),
                                      QStringLiteral("x100000000000000000000")) < 0);
        QCOMPARE(NaturalOrder::compare(QStringLiteral("Ep.5"), QStringLiteral("ep.5")), 0);
    }

    void graphemeTail()
    {
        // A flag is two code points and four UTF-16 units: never cut in half.
        const QString text = QStringLiteral("ab\U0001F1E8\U0001F1F3c");
        QCOMPARE(Graphemes::count(text), 4);
        QCOMPARE(Graphemes::tail(text, 2), QStringLiteral("\U0001F1E8\U0001F1F3c"));
        QCOMPARE(Graphemes::tail(text, 10), text);
    }
};

QTEST_GUILESS_MAIN(TextOrderTest)
#include "text_order_test.moc"
