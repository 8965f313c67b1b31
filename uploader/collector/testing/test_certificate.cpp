/*
 * Builds a throw-away self-signed certificate and matching P-256 private key with OpenSSL and
 * hands both back as Qt objects for the loopback fixture server. The certificate names each given
 * host and the loopback IP, is marked as a CA so a client can trust it directly as a root, and is
 * valid from one hour back for seven days.
 */
#include "uploader/collector/testing/test_certificate.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>

namespace tavo::test {
namespace {

// The callback writes PEM into an in-memory BIO; its bytes are copied into the returned array
// before the BIO is freed.
QByteArray pem(const std::function<int(BIO *)> &write)
{
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), BIO_free);
    write(bio.get());
    char *data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return QByteArray(data, int(size));
}

}  // namespace

TestCertificate TestCertificate::make(const QStringList &hosts)
{
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), X509_free);
    // Version numbers are zero-based, so 2 means an X.509 v3 certificate, which the extensions
    // below need.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    // Starting an hour in the past keeps the certificate valid on a machine whose clock runs a
    // little behind.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 7 * 24 * 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME *name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char *>("tavo fixture"), -1,
                               -1, 0);
    // Issuer equals subject, and the certificate is signed with its own key below: it is
    // self-signed.
    X509_set_issuer_name(cert.get(), name);
    QStringList names;
    for (const QString &host : hosts)
        names.append(QStringLiteral("DNS:") + host);
    names.append(QStringLiteral("IP:127.0.0.1"));
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // Both issuer and subject are this certificate, which is what self-signed extension contexts
    // need.
    X509V3_set_ctx(&ctx, cert.get(), cert.get(), nullptr, nullptr, 0);
    const QByteArray san = names.join(QLatin1Char(',')).toLatin1();
    // An extension that cannot be built is silently left out rather than failing the whole
    // certificate.
    if (X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, san.constData())) {
        X509_add_ext(cert.get(), ext, -1);
        X509_EXTENSION_free(ext);
    }
    if (X509_EXTENSION *ext = X509V3_EXT_conf_nid(nullptr, &ctx, NID_basic_constraints, "critical,CA:TRUE")) {
        X509_add_ext(cert.get(), ext, -1);
        X509_EXTENSION_free(ext);
    }
    X509_sign(cert.get(), key.get(), EVP_sha256());

    TestCertificate out;
    out.certificate = QSslCertificate(pem([&](BIO *b) { return PEM_write_bio_X509(b, cert.get()); }));
    out.key = QSslKey(
        pem([&](BIO *b) { return PEM_write_bio_PrivateKey(b, key.get(), nullptr, nullptr, 0, nullptr, nullptr); }),
        QSsl::Ec);
    return out;
}

}  // namespace tavo::test
