#include "installer/core/installer_options.h"

namespace {
const QString kDest = QStringLiteral("--dest");
const QString kAuto = QStringLiteral("--auto");
const QString kPayload = QStringLiteral("-payload");
const QString kUsage = QStringLiteral("用法：TavoInstaller [--dest 文件夹] [--auto] [-payload 路径]\n");
}  // namespace

InstallerOptions InstallerOptions::parse(const QStringList &arguments)
{
    InstallerOptions o;
    const qsizetype dest = arguments.indexOf(kDest, 1);
    if (dest >= 0 && dest + 1 < arguments.size())
        o.destDir = arguments.at(dest + 1);
    o.autoStart = arguments.indexOf(kAuto, 1) >= 0;
    const qsizetype payload = arguments.indexOf(kPayload, 1);
    if (payload >= 0 && payload + 1 < arguments.size()) {
        o.payloadOverride = arguments.at(payload + 1);
        o.hasPayloadOverride = true;
    }
    // The word after "--dest" or "-payload" is its value whatever it looks like.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        if (a == kDest || a == kPayload)
            ++i;
        else if (a == QLatin1String("--help") || a == QLatin1String("-h"))
            o.help = true;
        else if (a != kAuto && o.unknown.isEmpty())
            o.unknown = a;
    }
    return o;
}

QString InstallerOptions::helpText()
{
    return kUsage +
           QStringLiteral("安装它自带的应用；打开后是一个窗口，按「一键安装」开始。\n\n"
                          "  --dest 文件夹    装到这个文件夹（默认 ") +
           QLatin1String(kDefaultDest) +
           QStringLiteral("，需要管理员权限时会弹窗询问）\n"
                          "  --auto           窗口打开后自动开始安装\n"
                          "  -payload 路径    安装这个应用文件夹或它的 zip 压缩包，代替安装器自带的\n"
                          "  -h, --help       显示这段说明\n");
}

QString InstallerOptions::usageError(const QString &argument)
{
    return QStringLiteral("不认识的参数：") + argument + QLatin1Char('\n') + kUsage +
           QStringLiteral("用 --help 查看每个参数的说明。\n");
}
