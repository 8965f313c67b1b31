/*
 * Reads the command line into Options as key and value pairs, clamping the two durations and
 * keeping defaults for keys not given.
 */
#include "bench/idle/options.h"

#include <algorithm>

Options Options::fromArguments(const QStringList &args)
{
    Options o;
    // Starts past the program's name and steps two at a time, so a last key without a value is
    // dropped; e.g. --seconds 0 gives 1.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        const QString &k = args[i];
        const QString &v = args[i + 1];
        if (k == QLatin1String("--seconds"))
            o.seconds = std::max(1, v.toInt());
        else if (k == QLatin1String("--settle"))
            o.settle = std::max(0, v.toInt());
        else if (k == QLatin1String("--core"))
            o.core = v.toInt();
        else if (k == QLatin1String("--only"))
            o.only = v;
        else if (k == QLatin1String("--shots"))
            o.shots = v;
        else if (k == QLatin1String("--uploader"))
            o.uploader = v;
        else if (k == QLatin1String("--installer"))
            o.installer = v;
    }
    return o;
}
