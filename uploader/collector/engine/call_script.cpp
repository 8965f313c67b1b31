/*
 * Builds a JavaScript expression that installs a QWebChannel bridge once per page window, then
 * runs `script` followed by `body` inside an async function whose parameters are the keys of args.
 * The outcome goes back through bridge.done or bridge.fail tagged with id, and
 * window.__tavoProgress forwards progress under the same id. The expression itself returns
 * kStarted at once, or 'tavo-error:' plus the exception if setup throws.
 */
#include "uploader/collector/engine/call_script.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QStringList>

namespace CallScript {

QString channelLibrary()
{
    // The resource is read once per process; if it cannot be opened, the library text is empty.
    static const QString text = [] {
        QFile file(QStringLiteral(":/qtwebchannel/qwebchannel.js"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    return text;
}

QString build(int id, const QString &script, const QString &body, const QJsonObject &args)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_$][A-Za-z0-9_$]*$"));
    QStringList names;
    QJsonArray values;
    for (auto it = args.begin(); it != args.end(); ++it) {
        // Keys that are not JavaScript identifiers are dropped, because each key becomes a
        // parameter name. Names and values are appended together so they stay in order: args
        // {"url":"x","a-b":1} gives parameters (url) applied to ["x"].
        if (!identifier.match(it.key()).hasMatch())
            continue;
        names.append(it.key());
        values.append(it.value());
    }
    // A compact JSON array is also a JavaScript array literal, which is spliced in as `values`.
    const QString valuesLiteral = QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact));
    // The bridge is kept under a symbol: an element id of the page's markup is a named property of
    // window in every world, and a symbol is a name no markup can give.
    return QStringLiteral("(function () {\n"
                          "try {\n"
                          "var key = Symbol.for('tavo.bridge');\n"
                          "if (!Object.prototype.hasOwnProperty.call(window, key)) {\n") +
           channelLibrary() +
           QStringLiteral("\nObject.defineProperty(window, key, {value: new Promise(function (resolve) {\n"
                          "  new QWebChannel(qt.webChannelTransport, function (c) { resolve(c.objects.bridge); });\n"
                          "})});\n"
                          "}\n"
                          "var id = %1;\n"
                          "var values = %2;\n"
                          "window[key].then(function (bridge) {\n"
                          "  window.__tavoProgress = function (body) { bridge.progress(id, body); };\n"
                          "  (async function () {\n")
               .arg(id)
               .arg(valuesLiteral) +
           script + QStringLiteral("\n;return await (async function (%1) {\n").arg(names.join(QLatin1Char(','))) +
           body +
           QStringLiteral("\n}).apply(null, values);\n"
                          "  })().then(function (v) { bridge.done(id, typeof v === 'string' ? v : null); },\n"
                          "            function (e) { bridge.fail(id, String((e && e.message) || e)); });\n"
                          "});\n"
                          "return '") +
           kStarted +
           QStringLiteral("';\n"
                          "} catch (e) { return 'tavo-error:' + e; }\n"
                          "})()");
}

}  // namespace CallScript
