#pragma once

#include <QString>

// Where the login token of the account "session" is kept between runs; tests give their own.
class TokenStore
{
public:
    virtual ~TokenStore() = default;
    // Empty means no saved session.
    virtual QString read() = 0;
    virtual void save(const QString &token) = 0;
    // Failures are ignored.
    virtual void remove() = 0;
};
