// tavo-seal keygen <key.pem> | sign <bundle> <key.pem> | verify <bundle> <key.pem> | size <folder>
//         | info-plist <out> <key.pem> [Key=Value…]
#include "installer/core/ed25519.h"
#include "installer/core/folder_size.h"
#include "installer/core/property_list.h"
#include "installer/core/seal.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>

#include <cstdio>
#include <sys/stat.h>

namespace {

// Prints the message to stderr with the tool's prefix and returns 1, so each caller can return it
// directly as the exit code.
int fail(const QString &text)
{
    std::fprintf(stderr, "tavo-seal: %s\n", qPrintable(text));
    return 1;
}

// An unreadable or missing file yields an empty array rather than an error, and the caller decides
// what an empty key means.
QByteArray readKey(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes, QFileDevice::Permissions mode)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a short or
    // failed write leaves any existing file untouched.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return false;
    file.setPermissions(mode);
    return file.commit();
}

int keygen(const QString &path)
{
    const QByteArray pem = Ed25519::generatePrivateKeyPem();
    // An empty PEM counts as failure. The key is written readable and writable by its owner only.
    if (pem.isEmpty() || !writeFile(path, pem, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return fail(path + QStringLiteral(": cannot write the key"));
    return 0;
}

int infoPlist(const QString &out, const QString &keyPath, const QStringList &pairs)
{
    const auto key = Ed25519::publicKeyOf(readKey(keyPath));
    if (!key)
        return fail(keyPath + QStringLiteral(": not an Ed25519 private key"));
    // The derived public key goes in first, so a later InstallerSealPublicKey=… pair replaces it,
    // and a repeated key keeps its last value.
    QMap<QString, QString> values{{QStringLiteral("InstallerSealPublicKey"), *key}};
    for (const QString &pair : pairs) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        // A pair with no '=' (index -1) or an empty key (index 0) is rejected. "A=b=c" splits at
        // the first '=' into key A and value "b=c".
        if (eq <= 0)
            return fail(pair + QStringLiteral(": expected Key=Value"));
        values.insert(pair.left(eq), pair.mid(eq + 1));
    }
    const auto mode =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther;
    return writeFile(out, PropertyList::writeStrings(values), mode) ? 0 : fail(out + QStringLiteral(": cannot write"));
}

}  // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Drops the program name. When no command is given, value(0) returns an empty string, which
    // falls through to the usage message.
    const QStringList args = app.arguments().mid(1);
    const QString command = args.value(0);
    if (command == QLatin1String("keygen") && args.size() == 2)
        return keygen(args[1]);
    if ((command == QLatin1String("sign") || command == QLatin1String("verify")) && args.size() == 3) {
        const QByteArray key = readKey(args[2]);
        ToolResult r;
        if (command == QLatin1String("sign")) {
            r = Seal::sign(args[1], key);
        } else {
            // Verification derives the public key from the same private key file that signing
            // reads.
            const auto pub = Ed25519::publicKeyOf(key);
            r = pub ? Seal::verify(args[1], *pub) : ToolResult{1, QStringLiteral("not an Ed25519 private key")};
        }
        return r.ok() ? 0 : fail(r.text);
    }
    if (command == QLatin1String("size") && args.size() == 2) {
        std::printf("%lld\n", static_cast<long long>(folderSize(args[1])));
        return 0;
    }
    if (command == QLatin1String("info-plist") && args.size() >= 3)
        return infoPlist(args[1], args[2], args.mid(3));
    return fail(QStringLiteral("usage: keygen <key> | sign <bundle> <key> | verify <bundle> <key> | size <folder> | "
                               "info-plist <out> <key> [Key=Value…]"));
}
