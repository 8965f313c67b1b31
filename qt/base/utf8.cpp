/*
 * Decodes the bytes as UTF-8 and gives up the whole text on any decoding error.
 */
#include "qt/base/utf8.h"

#include <QStringDecoder>

namespace Utf8 {

QString strictOrEmpty(const QByteArray &bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(bytes);
    return decoder.hasError() ? QString() : text;
}

}  // namespace Utf8
