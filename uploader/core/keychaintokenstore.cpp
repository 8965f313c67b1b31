/*
 * Keeps one token in the keychain under account by passing each call to Keychain.
 */
#include "uploader/core/keychaintokenstore.h"

#include "uploader/core/keychain.h"

QString KeychainTokenStore::read() { return Keychain::read(account); }

void KeychainTokenStore::save(const QString &token) { Keychain::save(token, account); }

void KeychainTokenStore::remove() { Keychain::remove(account); }
