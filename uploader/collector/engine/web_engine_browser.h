#pragma once

#include "uploader/collector/model/browser.h"

#include <QHash>
#include <QPointer>

#include <functional>

class GuardedPage;
class QTimer;
class QWebChannel;
class QWebEngineLoadingInfo;
class QWebEngineProfile;
class QWebEngineView;
class ScriptBridge;

// The collector's browser on Qt WebEngine. A named, persistent profile keeps the user's own login; calls run in an
// isolated script world and answer through a web channel; downloads are cancelled.
class WebEngineBrowser : public Browser
{
    Q_OBJECT

public:
    static inline const QString kProfileName = QStringLiteral("douban");
    static inline const QString kUserAgentTail = QStringLiteral("Version/18.0 Safari/605.1.15");
    // A film with the most people takes a few minutes; a call still pending after this has lost its page.
    static constexpr int kCallLimitMs = 15 * 60 * 1000;
    static constexpr int kEvaluateLimitMs = 10000;
    // A page that has not loaded by then is stopped and counts as failed (an unreachable host can stall for minutes).
    static constexpr int kLoadLimitMs = 60000;

    // allowed: the main-frame addresses that may be opened.
    explicit WebEngineBrowser(std::function<bool(const QUrl &)> allowed, QObject *parent = nullptr);
    ~WebEngineBrowser() override;

    QUrl url() const override;
    QString title() const override;
    bool canGoBack() const override;
    bool canGoForward() const override;
    bool isLoading() const override { return m_loading; }
    bool loadFailed() const override { return m_failed; }
    void load(const QUrl &url) override;
    void back() override;
    void forward() override;
    void reload() override;
    void callAsync(const QString &script, const QString &body, const QJsonObject &args, CallDone done) override;
    void evaluate(const QString &expression, std::function<void(const QVariant &)> done) override;
    QWidget *view() override;
    void setCallLimit(int ms) { m_callLimitMs = ms; }
    void setLoadLimit(int ms) { m_loadLimitMs = ms; }

private:
    struct Pending {
        CallDone done;
        QTimer *timer;
    };

    void onLoading(const QWebEngineLoadingInfo &info);
    void finishCall(int id, const std::optional<QString> &text, const QString &error);
    void failAll(const QString &why);

    QWebEngineProfile *m_profile;
    GuardedPage *m_page;
    QPointer<QWebEngineView> m_view;
    QWebChannel *m_channel;
    ScriptBridge *m_bridge;
    QHash<int, Pending> m_pending;
    int m_nextCall = 0;
    int m_callLimitMs = kCallLimitMs;
    bool m_loading = false;
    bool m_failed = false;
    int m_loadLimitMs = kLoadLimitMs;
    QTimer *m_loadTimer;
    bool m_timedOut = false;
    QUrl m_loadingUrl;
    // A load of ours is under way; m_staleUrl is the load it replaced, if one was under way.
    bool m_ownLoad = false;
    QUrl m_staleUrl;
};
