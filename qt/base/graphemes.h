#pragma once

#include <QString>

// Counting and cutting text by user-perceived characters, never inside one.
namespace Graphemes {

qsizetype count(const QString &text);
// The last n characters of text (all of it when shorter).
QString tail(const QString &text, qsizetype n);

}  // namespace Graphemes
