#pragma once

#include <QChar>

// ASCII-only character classes: QChar's own ones also take the digits and letters of other scripts.
namespace Ascii {

inline bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
inline bool isAlnum(QChar c) { return isDigit(c) || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
inline bool isHexDigit(QChar c) { return isDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F'); }

}  // namespace Ascii
