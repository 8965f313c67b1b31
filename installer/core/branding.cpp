/*
 * Reads the installer's branding from its property list. Each string key is taken only when it
 * holds a non-empty string, and names that later become paths must be a single path component.
 * Feature chips come from up to three numbered keys. Anything missing or invalid falls back to a
 * built-in default, and current builds the process's branding once.
 */
#include "installer/core/branding.h"

#include "installer/core/installer_bundle.h"

namespace {

const QString kDefaultPayload = QStringLiteral("Velmora Tavo.app");
const QString kDefaultDisplay = QStringLiteral("Velmora Tavo");

QList<Branding::Chip> builtInChips()
{
    return {
        {QStringLiteral("cpu"), QStringLiteral("本机转码"), QStringLiteral("用这台电脑压片")},
        {QStringLiteral("icloud.and.arrow.up"), QStringLiteral("直传存储"), QStringLiteral("分片直达对象存储")},
        {QStringLiteral("checkmark.seal"), QStringLiteral("自动入库"), QStringLiteral("传完核对再上线")},
    };
}

QList<Branding::Chip> chipsFrom(const QVariantMap &info)
{
    QList<Branding::Chip> chips;
    // Chips are read from InstallerChip1 to InstallerChip3, and one without a string title is
    // skipped; for example, titles for 1 and 3 only give two chips.
    for (int n = 1; n <= 3; ++n) {
        const QString prefix = QStringLiteral("InstallerChip%1").arg(n);
        const QVariant title = info.value(prefix + QStringLiteral("Title"));
        if (title.typeId() != QMetaType::QString)
            continue;
        // A chip's icon defaults to sparkles and its subtitle to empty.
        chips.append({infoString(info, prefix + QStringLiteral("Icon"), QStringLiteral("sparkles")), title.toString(),
                      infoString(info, prefix + QStringLiteral("Sub"), QString())});
    }
    // Built-in chips are used only when no numbered chip had a title; custom and built-in chips
    // are never mixed.
    return chips.isEmpty() ? builtInChips() : chips;
}

// A name that would reach outside the destination as a path falls back to the default: the
// privileged command removes destination/name as root.
QString componentString(const QVariantMap &info, const QString &key, const QString &fallback)
{
    const QString value = infoString(info, key, fallback);
    return Branding::isSingleComponent(value) ? value : fallback;
}

}  // namespace

QString infoString(const QVariantMap &info, const QString &key, const QString &fallback)
{
    const QVariant value = info.value(key);
    // A non-string value, such as a number, is ignored rather than converted.
    if (value.typeId() == QMetaType::QString && !value.toString().isEmpty())
        return value.toString();
    return fallback;
}

bool Branding::isSingleComponent(const QString &name)
{
    // "." and ".." name the folder itself or its parent, "/" adds components, and a NUL would end
    // the path early in C calls.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

Branding Branding::fromInfo(const QVariantMap &info)
{
    Branding b;
    b.payloadName = componentString(info, QStringLiteral("InstallerPayloadName"), kDefaultPayload);
    // The display name also names the hidden staging folder beside the target.
    b.display = componentString(info, QStringLiteral("InstallerDisplayName"), kDefaultDisplay);
    // The target ID is not limited to one component here; DesktopEntry::write checks that before
    // using it as a file name.
    b.targetID = infoString(info, QStringLiteral("InstallerTargetBundleID"), QString::fromLatin1(kUploaderBundleID));
    b.tagline = infoString(info, QStringLiteral("InstallerTagline"), QStringLiteral("本机转码 · 直传存储 · 链接下载"));
    b.note = infoString(info, QStringLiteral("InstallerNote"), QString());
    b.chips = chipsFrom(info);
    return b;
}

const Branding &Branding::current()
{
    // A function-local static: built on the first call and the same object on every later call.
    static const Branding branding = fromInfo(InstallerBundle::ofProcess().info);
    return branding;
}
