/*
 * Builds signed sample bundles and zip archives on disk for tests. makeBundle lays out Contents
 * with an Info.plist, a copied program as MacOS/demo, a resource whose bytes carry the version, an
 * executable script and a relative link to it, then makes a fresh Ed25519 key and seals the bundle
 * with it. A test that changes a bundle afterwards calls reseal to sign it again with the same
 * key. installerInfo gives a map naming the payload, display name, target bundle and public key,
 * with version 9.9.
 */
#include "installer/core/testing/test_bundle.h"

#include "installer/core/ed25519.h"
#include "installer/core/property_list.h"
#include "installer/core/seal.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace tavo::test {

bool writeFile(const QString &path, const QByteArray &bytes)
{
    // The mkpath result is not checked; if the folder is missing, open fails instead.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // Truncate keeps no tail of a longer earlier file.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

bool writePlist(const QString &path, const QMap<QString, QString> &values)
{
    return writeFile(path, PropertyList::writeStrings(values));
}

TestBundle makeBundle(const QString &folder, const QString &name, const QString &bundleID, const QString &program,
                      const QString &version)
{
    TestBundle b;
    b.path = folder + QLatin1Char('/') + name;
    const QString contents = b.path + QStringLiteral("/Contents");
    QDir().mkpath(contents + QStringLiteral("/MacOS"));
    QDir().mkpath(contents + QStringLiteral("/Resources/bin"));
    // CFBundleExecutable is always demo, matching MacOS/demo, which bundleIDOf requires.
    writePlist(contents + QStringLiteral("/Info.plist"),
               {{QStringLiteral("CFBundleIdentifier"), bundleID},
                {QStringLiteral("CFBundleExecutable"), QStringLiteral("demo")},
                {QStringLiteral("CFBundleShortVersionString"), version}});
    // QFile::copy does not overwrite, so the bundle folder is expected to be fresh.
    QFile::copy(program, contents + QStringLiteral("/MacOS/demo"));
    QFile::setPermissions(contents + QStringLiteral("/MacOS/demo"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                              QFile::ReadOther | QFile::ExeOther);
    // The version is in the bytes, so bundles of different versions differ in their manifests.
    writeFile(contents + QStringLiteral("/Resources/logo.png"), QByteArray("logo ") + version.toUtf8());
    writeFile(contents + QStringLiteral("/Resources/bin/tool"), QByteArray("#!/bin/sh\nexit 0\n"));
    // Mode 0705, with no group bits, unlike the program's 0755.
    QFile::setPermissions(contents + QStringLiteral("/Resources/bin/tool"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    // A relative target that, from Contents/Resources, stays inside the bundle.
    QFile::link(QStringLiteral("bin/tool"), contents + QStringLiteral("/Resources/tool-link"));
    b.key = Ed25519::generatePrivateKeyPem();
    // Empty when no public key can be derived from the key.
    b.publicKey = Ed25519::publicKeyOf(b.key).value_or(QString());
    // Sealed last, so the manifest covers the finished tree.
    reseal(b);
    return b;
}

bool zipFolder(const QString &parent, const QString &name, const QString &zip)
{
    QProcess p;
    p.setWorkingDirectory(parent);
    // Each entry keeps its Unix mode in the upper 16 bits of external_attr, with create_system 3
    // for Unix; links are stored as their target text and folders with a trailing slash.
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral(R"(
import os, sys, zipfile, stat
with zipfile.ZipFile(sys.argv[2], 'w') as z:
    for root, dirs, files in os.walk(sys.argv[1]):
        for n in sorted(dirs) + sorted(files):
            p = os.path.join(root, n); st = os.lstat(p)
            info = zipfile.ZipInfo(p + ('/' if stat.S_ISDIR(st.st_mode) else ''))
            info.external_attr = st.st_mode << 16; info.create_system = 3
            data = os.readlink(p) if stat.S_ISLNK(st.st_mode) else (b'' if stat.S_ISDIR(st.st_mode) else open(p, 'rb').read())
            z.writestr(info, data)
)"),
                                                 name, zip});
    // Succeeds only when Python ends normally with status 0 within waitForFinished's default
    // limit.
    return p.waitForFinished() && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// The result of sign is not checked.
void reseal(const TestBundle &bundle) { Seal::sign(bundle.path, bundle.key); }

QVariantMap installerInfo(const QString &payloadName, const QString &display, const QString &bundleID,
                          const QString &publicKey)
{
    return {{QStringLiteral("InstallerPayloadName"), payloadName},
            {QStringLiteral("InstallerDisplayName"), display},
            {QStringLiteral("InstallerTargetBundleID"), bundleID},
            {QStringLiteral("InstallerSealPublicKey"), publicKey},
            {QStringLiteral("CFBundleShortVersionString"), QStringLiteral("9.9")}};
}

}  // namespace tavo::test
