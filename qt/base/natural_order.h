#pragma once

#include <QString>

// File-browser order of names: case-folded, runs of digits compared by their value.
namespace NaturalOrder {

// Negative, 0 or positive like strcmp.
int compare(const QString &a, const QString &b);
inline bool lessThan(const QString &a, const QString &b) { return compare(a, b) < 0; }

}  // namespace NaturalOrder
