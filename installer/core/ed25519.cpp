/*
 * Wraps OpenSSL's EVP interface for Ed25519 signing and checking, storing private keys as PEM and
 * handing out public keys as base64 of their raw bytes. Each OpenSSL object is owned by a
 * unique_ptr with its matching free function, so every early return releases what was made.
 * Signing and public-key export parse the PEM through readPrivate, which keeps only Ed25519 keys.
 * verify instead rebuilds the key from its raw public bytes and never parses PEM.
 */
#include "installer/core/ed25519.h"

#include <memory>
#include <openssl/evp.h>
#include <openssl/pem.h>

namespace {

using Key = std::unique_ptr<EVP_PKEY, void (*)(EVP_PKEY *)>;
using Bio = std::unique_ptr<BIO, int (*)(BIO *)>;
using MdCtx = std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX *)>;

// Ed25519 fixes these sizes: a raw public key is 32 bytes and a signature 64, and verify rejects
// any other length before calling OpenSSL.
constexpr size_t kKeyBytes = 32;
constexpr size_t kSignatureBytes = 64;

Key readPrivate(const QByteArray &pem)
{
    Bio bio(BIO_new_mem_buf(pem.constData(), int(pem.size())), BIO_free);
    // A failed buffer or parse leaves key null, and a well-formed key of another type is dropped
    // below, so callers see both as failure.
    Key key(bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, nullptr, nullptr) : nullptr, EVP_PKEY_free);
    if (key && EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_ED25519)
        key.reset();
    return key;
}

}  // namespace

namespace Ed25519 {

QByteArray generatePrivateKeyPem()
{
    Key key(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), EVP_PKEY_free);
    Bio bio(BIO_new(BIO_s_mem()), BIO_free);
    // The PEM is written unencrypted, with no cipher and no passphrase callback.
    if (!key || !bio || PEM_write_bio_PrivateKey(bio.get(), key.get(), nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return {};
    char *data = nullptr;
    // The memory BIO still owns data, and the QByteArray constructor copies it before bio is freed
    // on return.
    const long n = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, qsizetype(n));
}

std::optional<QString> publicKeyOf(const QByteArray &privatePem)
{
    Key key = readPrivate(privatePem);
    unsigned char raw[kKeyBytes];
    size_t len = sizeof raw;
    // On return len holds the bytes written, and anything but 32 counts as failure.
    if (!key || EVP_PKEY_get_raw_public_key(key.get(), raw, &len) != 1 || len != kKeyBytes)
        return std::nullopt;
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(raw), qsizetype(len)).toBase64());
}

std::optional<QByteArray> sign(const QByteArray &privatePem, const QByteArray &message)
{
    Key key = readPrivate(privatePem);
    MdCtx ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // Ed25519 signs the whole message in one pass, so no digest is named and EVP_DigestSign is
    // called once, without update calls.
    if (!key || !ctx || EVP_DigestSignInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return std::nullopt;
    unsigned char sig[kSignatureBytes];
    size_t len = sizeof sig;
    if (EVP_DigestSign(ctx.get(), sig, &len, reinterpret_cast<const unsigned char *>(message.constData()),
                       size_t(message.size())) != 1)
        return std::nullopt;
    return QByteArray(reinterpret_cast<const char *>(sig), qsizetype(len));
}

bool verify(const QString &publicKeyBase64, const QByteArray &message, const QByteArray &signature)
{
    const auto decoded =
        QByteArray::fromBase64Encoding(publicKeyBase64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // AbortOnBase64DecodingErrors makes stray characters fail instead of being skipped, and a
    // wrong key or signature length returns false without reaching OpenSSL.
    if (!decoded || decoded.decoded.size() != qsizetype(kKeyBytes) || signature.size() != qsizetype(kSignatureBytes))
        return false;
    Key key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                        reinterpret_cast<const unsigned char *>(decoded.decoded.constData()),
                                        kKeyBytes),
            EVP_PKEY_free);
    MdCtx ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    if (!key || !ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
        return false;
    // Only 1 means a good signature; 0 and negative results both become false.
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char *>(signature.constData()),
                            size_t(signature.size()), reinterpret_cast<const unsigned char *>(message.constData()),
                            size_t(message.size())) == 1;
}

}  // namespace Ed25519
