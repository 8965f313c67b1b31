/*
 * Orders names the way a file browser sorts them. Both names are folded with NFKC and case
 * folding, then walked together. Runs of ASCII digits are compared by numeric value, and every
 * other character by its UTF-16 code unit.
 */
#include "qt/base/natural_order.h"

#include "qt/base/ascii.h"

namespace {

QString folded(const QString &text) { return text.normalized(QString::NormalizationForm_KC).toCaseFolded(); }

}  // namespace

int NaturalOrder::compare(const QString &left, const QString &right)
{
    const QString a = folded(left);
    const QString b = folded(right);
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (Ascii::isDigit(a[i]) && Ascii::isDigit(b[j])) {
            qsizetype endA = i;
            qsizetype endB = j;
            while (endA < a.size() && Ascii::isDigit(a[endA]))
                ++endA;
            while (endB < b.size() && Ascii::isDigit(b[endB]))
                ++endB;
            // Compare by value without converting: drop leading zeros, then length, then digits.
            qsizetype startA = i;
            qsizetype startB = j;
            // At least one digit is kept, so "000" becomes "0" and never empty.
            while (startA + 1 < endA && a[startA] == u'0')
                ++startA;
            while (startB + 1 < endB && b[startB] == u'0')
                ++startB;
            const qsizetype lengthA = endA - startA;
            const qsizetype lengthB = endB - startB;
            // The shorter run of significant digits is the smaller number: "9" sorts before "10".
            if (lengthA != lengthB)
                return lengthA < lengthB ? -1 : 1;
            // At equal length, the digit text orders like the number: "12" before "19". "01" and
            // "1" compare equal here.
            if (const int c = QStringView(a).mid(startA, lengthA).compare(QStringView(b).mid(startB, lengthB)); c != 0)
                return c;
            i = endA;
            j = endB;
            continue;
        }
        if (a[i] != b[j])
            return a[i] < b[j] ? -1 : 1;
        ++i;
        ++j;
    }
    // When one folded name is a prefix of the other, the longer one sorts after.
    if (i < a.size())
        return 1;
    if (j < b.size())
        return -1;
    return 0;
}
