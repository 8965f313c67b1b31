#pragma once

#include <QString>

// File-browser order of names: case-folded, runs of digits compared by their value.
class NaturalOrder
{
public:
    // Negative, 0 or positive like strcmp.
    static int compare(const QString &a, const QString &b);
    static bool lessThan(const QString &a, const QString &b) { return compare(a, b) < 0; }
};
