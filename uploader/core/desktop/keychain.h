#pragma once

#include <QString>

// The login token in the system credential store (Secret Service through QtKeychain).
// Every failure is silent: without a store the login lasts for this run only. Saving and
// removing never wait for the store, which may be asking the person to unlock it; reading
// waits a while and then gives up.
namespace Keychain {

inline const QString kService = QStringLiteral("TavoUploader");

void save(const QString &value, const QString &account);
// The stored token, else the token file of an earlier version (moved into the store once
// the store has taken it); empty means no saved session.
QString read(const QString &account);
// Removes the item and the earlier file; missing ones are fine.
void remove(const QString &account);
// Store calls still waiting for their answer.
int unanswered();

// Folder of the earlier version's token files; computed once.
QString legacyFolder();
QString legacyFile(const QString &account);

}  // namespace Keychain
