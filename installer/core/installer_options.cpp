/*
 * Parses the arguments in one pass into InstallerOptions, and builds the usage and help texts.
 * Qt's own options are recognised and skipped, together with their value when they take one, so
 * only unknown arguments cause an error. Only the first problem is reported.
 */
#include "installer/core/installer_options.h"

namespace {
const QString kDest = QStringLiteral("--dest");
const QString kAuto = QStringLiteral("--auto");
const QString kPayload = QStringLiteral("-payload");
const QString kUsage = QStringLiteral("用法：TavoInstaller [--dest 文件夹] [--auto] [-payload 路径]\n");

// Qt's own options as QGuiApplication, QApplication and the xcb platform take them out of the arguments,
// with one or two leading dashes: those followed by a value, and those that stand alone.
const QStringList kQtWithValue{"platform",
                               "platformpluginpath",
                               "platformtheme",
                               "plugin",
                               "qwindowgeometry",
                               "geometry",
                               "qwindowtitle",
                               "title",
                               "qwindowicon",
                               "icon",
                               "session",
                               "style",
                               "stylesheet",
                               "display",
                               "name",
                               "visual"};
const QStringList kQtAlone{"reverse", "testability", "widgetcount", "nograb", "dograb", "sync"};
// Matched as prefixes of the name, so "-style=fusion" passes.
const QStringList kQtJoined{"style=", "stylesheet=", "qmljsdebugger="};

// The option's name without its leading dashes, when it is one of Qt's; empty otherwise.
QString qtOption(const QString &argument)
{
    if (!argument.startsWith(QLatin1Char('-')))
        return {};
    // "--platform" and "-platform" both give "platform".
    const QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
    if (kQtWithValue.contains(name) || kQtAlone.contains(name))
        return name;
    for (const QString &joined : kQtJoined)
        if (name.startsWith(joined))
            return joined;
    return {};
}

QString usage(const QString &first)
{
    return first + QLatin1Char('\n') + kUsage + QStringLiteral("用 --help 查看每个参数的说明。\n");
}

}  // namespace

InstallerOptions InstallerOptions::parse(const QStringList &arguments)
{
    InstallerOptions o;
    // Anywhere, also as the folder of "--dest".
    o.autoStart = arguments.indexOf(kAuto, 1) >= 0;
    bool destSeen = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &a = arguments.at(i);
        QString problem;
        if (a == kDest || a == kPayload) {
            // The word after is the value whatever it looks like.
            const bool given = i + 1 < arguments.size();
            // The ++i consumes the value, so it is never judged as an argument itself.
            const QString value = given ? arguments.at(++i) : QString();
            if (!given)
                problem = QStringLiteral("参数 ") + a + QStringLiteral(" 后面少了") +
                          (a == kDest ? QStringLiteral("文件夹") : QStringLiteral("路径"));
            else if (a == kDest && value.isEmpty())
                problem = QStringLiteral("参数 --dest 后面的文件夹是空的");
            else if (a == kDest && !destSeen)
                o.destDir = value;
            else if (a == kPayload && !o.hasPayloadOverride) {
                o.payloadOverride = value;
                o.hasPayloadOverride = true;
            }
            destSeen = destSeen || a == kDest;
        } else if (a == QLatin1String("--help") || a == QLatin1String("-h")) {
            o.help = true;
        } else if (const QString qt = qtOption(a); !qt.isEmpty()) {
            if (kQtWithValue.contains(qt))
                ++i;
        } else if (a != kAuto) {
            problem = QStringLiteral("不认识的参数：") + a;
        }
        // Parsing goes on after a problem, so a later "--help" still sets help, but only the first
        // problem's message is kept.
        if (!problem.isEmpty() && o.error.isEmpty())
            o.error = usage(problem);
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
