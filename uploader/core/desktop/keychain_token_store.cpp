/*
 * Adapts the TokenStore interface to the Keychain functions, keeping every token under the fixed
 * account kAccount.
 */
#include "uploader/core/desktop/keychain_token_store.h"

#include "uploader/core/desktop/keychain.h"

QString KeychainTokenStore::read() { return Keychain::read(kAccount); }

void KeychainTokenStore::save(const QString &token) { Keychain::save(token, kAccount); }

void KeychainTokenStore::remove() { Keychain::remove(kAccount); }
