#pragma once

#include <QString>
#include <QVariantMap>

namespace tavo::test {

// A tiny sealed application bundle for the installer's tests.
struct TestBundle {
    QString path;    // the .app folder
    QByteArray key;  // the private key that sealed it
    QString publicKey;
};

// Lays out <folder>/<name>: Info.plist with bundleID and the main program "demo" (a copy of program, a real
// ELF), a resource file, a tool in Resources/bin and a link to it, then seals it with a new key.
TestBundle makeBundle(const QString &folder, const QString &name, const QString &bundleID, const QString &program,
                      const QString &version = QStringLiteral("2.0"));
// Seals again after a change the test means to keep.
void reseal(const TestBundle &bundle);
// The installer's own property list for a payload bundle sealed with publicKey.
QVariantMap installerInfo(const QString &payloadName, const QString &display, const QString &bundleID,
                          const QString &publicKey);
// Writes a property list of strings.
bool writePlist(const QString &path, const QMap<QString, QString> &values);
bool writeFile(const QString &path, const QByteArray &bytes);
// Zips <parent>/<name> into zip keeping links as links and modes, as a release zip would.
bool zipFolder(const QString &parent, const QString &name, const QString &zip);

}  // namespace tavo::test
