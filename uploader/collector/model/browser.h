#pragma once

#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <optional>

class QWidget;

// The embedded browser as the collector sees it. The engine stays behind this seam so the model and its flows can
// be tested with a fake. Everything runs on the main thread; callbacks come back there.
class Browser : public QObject
{
    Q_OBJECT

public:
    // text: the call's value when it was a string (none otherwise); error: why the call failed, empty on success.
    using CallDone = std::function<void(const std::optional<QString> &text, const QString &error)>;

    using QObject::QObject;

    virtual QUrl url() const = 0;
    virtual QString title() const = 0;
    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
    virtual bool isLoading() const = 0;
    // The last main-frame load gave no page of the site (refused, unresolved, an engine error page) or ran past its
    // time limit; false again when the next one starts. A page the site sent with an error status is no failure.
    virtual bool loadFailed() const = 0;

    // Loads url in the main frame; only this load's end is reported by loadEnded.
    virtual void load(const QUrl &url) = 0;
    virtual void back() = 0;
    virtual void forward() = 0;
    virtual void reload() = 0;

    // Evaluates script, then awaits the async function body called with args (argument name → value), both in a
    // script world the page's own scripts cannot reach. Fails when the page navigates or its renderer ends first.
    virtual void callAsync(const QString &script, const QString &body, const QJsonObject &args, CallDone done) = 0;
    // Evaluates expression in the same isolated world; an invalid QVariant when it failed.
    virtual void evaluate(const QString &expression, std::function<void(const QVariant &)> done) = 0;

    // The widget showing the page; none for a browser without one.
    virtual QWidget *view() { return nullptr; }

signals:
    // Address, title, history or loading changed.
    void stateChanged();
    // A progress message of the page script, only while a call is pending.
    void progressMessage(const QVariant &body);
    // The load started by load() ended: ok when it finished with a page of the site, whatever its status.
    void loadEnded(bool ok);
};
