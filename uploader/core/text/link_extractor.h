#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Finds http and https links in pasted or dropped text.
namespace LinkExtractor {

// Link texts in order of appearance, without repeats; at most one per token.
QStringList extract(const QString &text);
// The URL text a link job keeps, or nothing when the link is unusable (not http or https,
// no host, not a URL even after percent-encoding).
std::optional<QString> jobUrl(const QString &link);

}  // namespace LinkExtractor
