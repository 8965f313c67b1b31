#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

// Where the collector's posters and portraits come from: the bytes of one image, or none on any failure.
class ImageSource
{
public:
    using Done = std::function<void(const std::optional<QByteArray> &bytes)>;

    virtual ~ImageSource() = default;
    virtual void download(const QString &url, const QString &userAgent, Done done) = 0;
};
