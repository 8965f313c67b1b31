/*
 * Builds a JSON manifest of a bundle's tree, signs it with Ed25519, and checks a bundle against
 * its signed manifest. listFolder walks the tree depth first with names sorted bytewise,
 * describing each entry through lstat so links are recorded, not followed; errors anywhere are
 * thrown as ListFailure and caught only in manifestOf, which turns them into an error text. sign
 * and verify both build the manifest through manifestOf, so the same tree gives the same bytes,
 * and verify compares a fresh manifest byte for byte with the signed one. The seal folder is left
 * out of the listing, so writing the seal does not change the manifest.
 */
#include "installer/core/seal.h"

#include "installer/core/ed25519.h"
#include "installer/core/install_error.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Carries the message from deep in the recursion up to manifestOf.
struct ListFailure {
    QString text;
};

QByteArray native(const QString &path) { return QFile::encodeName(path); }

QString sha256Of(const QString &path)
{
    // O_NOFOLLOW: an entry that became a link after its lstat makes open fail instead of hashing
    // the link's target.
    const int fd = ::open(native(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        throw ListFailure{errnoText(errno, path)};
    QFile file;
    // Once opened, QFile closes fd itself; only on failure is it closed here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw ListFailure{path + QStringLiteral("：读不出来")};
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        throw ListFailure{path + QStringLiteral("：读不出来")};
    return QString::fromLatin1(hash.result().toHex());
}

// A relative link target that, read from the link's folder, stays inside the bundle.
bool staysInside(const QString &linkPath, const QString &target)
{
    if (target.isEmpty() || target.startsWith(QLatin1Char('/')))
        return false;
    // Starts at the count of folders above the link within the bundle. For
    // Contents/Resources/tool-link (2), bin/tool goes to 3 and is kept; ../../x goes 1, 0, 1 and
    // is kept; ../../../x goes 1, 0, -1 and is refused.
    int depth = int(linkPath.count(QLatin1Char('/')));
    for (const QString &part : target.split(QLatin1Char('/'))) {
        if (part == QLatin1String(".."))
            --depth;
        else if (!part.isEmpty() && part != QLatin1String("."))
            ++depth;
        // Checked after every part, so a target that leaves the bundle and comes back in still
        // fails.
        if (depth < 0)
            return false;
    }
    return true;
}

void listFolder(const QString &root, const QString &relative, QJsonArray &out)
{
    const QString folder = relative.isEmpty() ? root : root + QLatin1Char('/') + relative;
    DIR *dir = ::opendir(native(folder).constData());
    if (!dir)
        throw ListFailure{errnoText(errno, folder)};
    // Names are all read and the folder closed before any recursion, so no descriptor stays open
    // across levels, and sorting makes the order independent of readdir.
    QList<QByteArray> names;
    while (const dirent *e = ::readdir(dir)) {
        const QByteArray name(e->d_name);
        if (name != "." && name != "..")
            names.append(name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());  // bytewise
    for (const QByteArray &raw : names) {
        const QString name = QFile::decodeName(raw);
        const QString rel = relative.isEmpty() ? name : relative + QLatin1Char('/') + name;
        // Only the seal folder at this exact relative path is skipped; a folder of that name
        // elsewhere is listed.
        if (rel == QLatin1String(Seal::kFolder))
            continue;
        const QString full = root + QLatin1Char('/') + rel;
        struct stat st;
        if (::lstat(native(full).constData(), &st) != 0)
            throw ListFailure{errnoText(errno, full)};
        // 07777 keeps the permission, set-user-ID, set-group-ID and sticky bits; the file type is
        // recorded separately.
        QJsonObject entry{{QStringLiteral("path"), rel}, {QStringLiteral("mode"), int(st.st_mode & 07777)}};
        if (S_ISDIR(st.st_mode)) {
            entry.insert(QStringLiteral("type"), QStringLiteral("dir"));
            out.append(entry);
            // A folder's entry comes just before its contents, which are listed at once.
            listFolder(root, rel, out);
            continue;
        }
        if (S_ISREG(st.st_mode)) {
            entry.insert(QStringLiteral("type"), QStringLiteral("file"));
            entry.insert(QStringLiteral("sha256"), sha256Of(full));
        } else if (S_ISLNK(st.st_mode)) {
            // A link's st_size is its target's length; readlink writes no terminator, so exactly n
            // bytes are kept.
            QByteArray target(st.st_size + 1, '\0');
            const ssize_t n = ::readlink(native(full).constData(), target.data(), size_t(target.size()));
            if (n < 0)
                throw ListFailure{errnoText(errno, full)};
            target.truncate(n);
            const QString text = QFile::decodeName(target);
            if (!staysInside(rel, text))
                throw ListFailure{full + QStringLiteral("：链接指向应用包以外")};
            entry.insert(QStringLiteral("type"), QStringLiteral("link"));
            entry.insert(QStringLiteral("target"), text);
            entry.remove(QStringLiteral("mode"));  // link modes carry no meaning here
        } else {
            // Sockets, pipes and devices make the whole manifest fail.
            throw ListFailure{full + QStringLiteral("：不支持的文件类型")};
        }
        out.append(entry);
    }
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // QSaveFile replaces the file only when commit succeeds, so a failed write leaves the old one.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

// The seal folder holds the manifest and its signature and nothing else.
bool sealFolderIsPlain(const QString &bundle)
{
    const QString folder = bundle + QLatin1Char('/') + QLatin1String(Seal::kFolder);
    struct stat st;
    // lstat: the seal folder must be a real folder, not a link to one.
    if (::lstat(native(folder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    const QStringList names =
        QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    // Compared as a whole list, so any third entry, hidden ones included, fails it.
    if (names != QStringList{QStringLiteral("manifest.json"), QStringLiteral("manifest.sig")})
        return false;
    for (const QString &name : names) {
        // Both must be regular files, not links.
        if (::lstat(native(folder + QLatin1Char('/') + name).constData(), &st) != 0 || !S_ISREG(st.st_mode))
            return false;
    }
    return true;
}

}  // namespace

namespace Seal {

std::optional<QByteArray> manifestOf(const QString &bundle, QString *error)
{
    QJsonArray entries;
    try {
        // An empty relative path stands for the bundle root itself.
        listFolder(bundle, QString(), entries);
    } catch (const ListFailure &f) {
        if (error)
            *error = f.text;
        return std::nullopt;
    }
    // QJsonObject keeps keys sorted, so equal trees give equal bytes.
    return QJsonDocument(entries).toJson(QJsonDocument::Indented);
}

ToolResult sign(const QString &bundle, const QByteArray &privatePem)
{
    QString error;
    const auto manifest = manifestOf(bundle, &error);
    if (!manifest)
        return {1, error};
    // The signature covers exactly the bytes written as the manifest.
    const auto signature = Ed25519::sign(privatePem, *manifest);
    if (!signature)
        return {1, QStringLiteral("not an Ed25519 private key")};
    const QString folder = bundle + QLatin1Char('/') + QLatin1String(kFolder);
    // Creating the seal folder after listing does not stale the manifest, since that folder is
    // excluded.
    if (!QDir().mkpath(folder) || !writeFile(bundle + QLatin1Char('/') + QLatin1String(kManifest), *manifest) ||
        !writeFile(bundle + QLatin1Char('/') + QLatin1String(kSignature), *signature))
        return {1, folder + QStringLiteral(": cannot write the seal")};
    return {0, {}};
}

ToolResult verify(const QString &bundle, const QString &publicKeyBase64)
{
    // Checked first, so a stray file or link in the seal folder fails before anything is read.
    if (!sealFolderIsPlain(bundle))
        return {1, bundle + QStringLiteral("：应用包没有签名")};
    QFile manifestFile(bundle + QLatin1Char('/') + QLatin1String(kManifest));
    QFile signatureFile(bundle + QLatin1Char('/') + QLatin1String(kSignature));
    if (!manifestFile.open(QIODevice::ReadOnly) || !signatureFile.open(QIODevice::ReadOnly))
        return {1, bundle + QStringLiteral("：读不出签名")};
    const QByteArray signedManifest = manifestFile.readAll();
    // The stored manifest is checked against its signature before it serves as the reference
    // below.
    if (!Ed25519::verify(publicKeyBase64, signedManifest, signatureFile.readAll()))
        return {1, bundle + QStringLiteral("：签名不对（程序或签名被改动过）")};
    QString error;
    const auto actual = manifestOf(bundle, &error);
    if (!actual)
        return {1, error};
    // Any added, missing or changed entry, mode, hash or link target changes the bytes.
    if (*actual != signedManifest)
        return {1, bundle + QStringLiteral("：应用包里有文件缺失、多出或被改动")};
    return {0, {}};
}

}  // namespace Seal
