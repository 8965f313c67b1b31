#pragma once

#include "internal/app/contract/encoder_contract.h"

#include <QLatin1String>
#include <QString>
#include <string_view>

// The encoder's shared words in Qt's string types.
namespace ContractText {

// An event name or key (ASCII), compared without a copy.
inline QLatin1String name(std::string_view word) { return QLatin1String(word.data(), qsizetype(word.size())); }

// True when a name read from the encoder is this contract word.
inline bool is(const QString &read, std::string_view word) { return read == name(word); }

// A text a person reads (UTF-8).
inline QString text(std::string_view words) { return QString::fromUtf8(words.data(), qsizetype(words.size())); }

}  // namespace ContractText
