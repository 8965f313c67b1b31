#pragma once

#include "uploader/collector/model/browser.h"
#include "uploader/collector/model/image_source.h"

#include <QHash>
#include <QList>

#include <functional>

namespace tavo::test {

// A browser without an engine: addresses are set by hand or by load(), calls are answered by a test's function.
class FakeBrowser : public Browser
{
    Q_OBJECT

public:
    struct Call {
        QString body;
        QJsonObject args;
    };
    // Answers one call; the default gives no value.
    using Answer = std::function<void(const Call &call, CallDone done)>;

    QUrl url() const override { return m_url; }
    QString title() const override { return m_title; }
    bool canGoBack() const override { return false; }
    bool canGoForward() const override { return false; }
    bool isLoading() const override { return m_loading; }
    bool loadFailed() const override { return m_failed; }
    // Records the load; with autoFinish the address becomes url's final address and the load ends ok.
    void load(const QUrl &url) override;
    void back() override {}
    void forward() override {}
    void reload() override { ++reloads; }
    void callAsync(const QString &script, const QString &body, const QJsonObject &args, CallDone done) override;
    void evaluate(const QString &expression, std::function<void(const QVariant &)> done) override;

    void setPage(const QUrl &url, const QString &title = {});
    void sendProgress(const QVariant &body) { emit progressMessage(body); }
    void endLoad(bool ok) { emit loadEnded(ok); }
    // The page's loading state as the engine would report it.
    void setLoadState(bool loading, bool failed)
    {
        m_loading = loading;
        m_failed = failed;
        emit stateChanged();
    }

    Answer answer;
    // Where a load lands (a redirect); missing: the address itself.
    QHash<QUrl, QUrl> finalAddress;
    // Loads that fail.
    QList<QUrl> failing;
    bool autoFinish = true;
    QList<QUrl> loads;
    QList<Call> calls;
    QString userAgent = QStringLiteral("FakeAgent/1.0");
    int reloads = 0;

private:
    QUrl m_url;
    QString m_title;
    bool m_loading = false;
    bool m_failed = false;
};

// Images by address; every request is recorded.
class FakeImages : public ImageSource
{
public:
    void download(const QString &url, const QString &userAgent, Done done) override;

    QHash<QString, QByteArray> images;
    QStringList requested;
    QStringList agents;
};

}  // namespace tavo::test
