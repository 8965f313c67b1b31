#include "installer/core/installer_options.h"

InstallerOptions InstallerOptions::parse(const QStringList &arguments)
{
    InstallerOptions o;
    const qsizetype dest = arguments.indexOf(QStringLiteral("--dest"), 1);
    if (dest >= 0 && dest + 1 < arguments.size())
        o.destDir = arguments.at(dest + 1);
    o.autoStart = arguments.indexOf(QStringLiteral("--auto"), 1) >= 0;
    const qsizetype payload = arguments.indexOf(QStringLiteral("-payload"), 1);
    if (payload >= 0 && payload + 1 < arguments.size()) {
        o.payloadOverride = arguments.at(payload + 1);
        o.hasPayloadOverride = true;
    }
    return o;
}
