#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Finds http and https links in pasted or dropped text.
class LinkExtractor
{
public:
    // Link texts in order of appearance, without repeats; at most one per token.
    static QStringList extract(const QString &text);
    // The URL text a link job keeps, or nothing when the link is unusable (not http or https,
    // no host, not a URL even after percent-encoding).
    static std::optional<QString> jobUrl(const QString &link);
};
