#pragma once

#include "uploader/core/desktop/token_store.h"

// The token in the system credential store under the account "session".
class KeychainTokenStore : public TokenStore
{
public:
    static inline const QString kAccount = QStringLiteral("session");

    QString read() override;
    void save(const QString &token) override;
    void remove() override;
};
