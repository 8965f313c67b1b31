#pragma once

#include <QByteArray>
#include <QString>

namespace Utf8 {

// The bytes as text, or empty when they are not valid UTF-8 (Qt's own decoding would put U+FFFD in).
QString strictOrEmpty(const QByteArray &bytes);

}  // namespace Utf8
