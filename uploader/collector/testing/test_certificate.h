#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QStringList>

namespace tavo::test {

// A throw-away self-signed certificate for loopback HTTPS fixtures, valid for the given host names.
struct TestCertificate {
    QSslCertificate certificate;
    QSslKey key;

    static TestCertificate make(const QStringList &hosts);
};

}  // namespace tavo::test
