#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

// Ed25519 signatures through OpenSSL. Public keys travel as base64 of their 32 raw bytes.
namespace Ed25519 {
// A new private key in PEM form.
QByteArray generatePrivateKeyPem();
// The base64 public key of a PEM private key; nullopt when the PEM is not an Ed25519 key.
std::optional<QString> publicKeyOf(const QByteArray &privatePem);
std::optional<QByteArray> sign(const QByteArray &privatePem, const QByteArray &message);
// False for a malformed key or signature as for a wrong one.
bool verify(const QString &publicKeyBase64, const QByteArray &message, const QByteArray &signature);
}  // namespace Ed25519
