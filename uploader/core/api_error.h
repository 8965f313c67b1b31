#pragma once

#include <QString>

// A failed server call: the HTTP status (0 when no usable reply exists) and a ready-to-show text.
class APIError
{
public:
    qint64 status = 0;
    QString message;

    // The text the views show; an empty 401 message reads as an expired login.
    QString errorDescription() const;

    friend bool operator==(const APIError &, const APIError &) = default;
};
