#pragma once

#include "uploader/collector/model/browser.h"
#include "uploader/collector/model/image_source.h"
#include "uploader/collector/model/need_detail.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

class API;

// The collector window's state: mirrors the browser for the window, holds what the collection flows write, and
// gives the flows what they share (opening a page and waiting, the page script, image downloads). Lives on
// the main thread; every change emits changed().
class DoubanModel : public QObject
{
    Q_OBJECT

public:
    static constexpr int kDefaultMaxPeople = 30;
    static inline const QString kMaxPeopleKey = QStringLiteral("douban.maxPeople");
    static inline const QString kFallbackUserAgent = QStringLiteral(
        "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/18.0 "
        "Safari/605.1.15");

    // What a message tells, which sets its colour in the window. A kind is passed on as a number: one outside
    // these shows as the nearest.
    enum MessageKind { Neutral, Success, Attention, Failure };

    // Waits of the flows in milliseconds; tests shorten them.
    struct Pacing {
        int pageWaitMs = 25000;
        int settleMs = 900;
        int pauseMinMs = 1500;
        int pauseSpreadMs = 1500;
        int portraitGapMs = 250;
    };

    // Takes both; opens the start page.
    DoubanModel(std::unique_ptr<Browser> browser, std::unique_ptr<ImageSource> images, QObject *parent = nullptr);
    ~DoubanModel() override;

    Browser *web() const { return m_web.get(); }
    QString pageTitle() const { return m_pageTitle; }
    bool canGoBack() const { return m_canGoBack; }
    bool canGoForward() const { return m_canGoForward; }
    bool onMoviePage() const { return m_onMoviePage; }
    bool onPersonPage() const { return m_onPersonPage; }
    bool loading() const { return m_loading; }
    const NeedDetailList &needDetail() const { return m_needDetail; }
    void setNeedDetail(const NeedDetailList &list);
    bool busy() const { return m_busy; }
    void setBusy(bool busy);
    QString progressText() const { return m_progressText; }
    double progressValue() const { return m_progressValue; }
    void setProgress(const QString &text, double value);
    void setProgressText(const QString &text);
    void setProgressValue(double value);
    QString message() const { return m_message; }
    int messageKind() const { return m_messageKind; }
    int maxPeople() const { return m_maxPeople; }
    // Stored in the settings at once.
    void setMaxPeople(int value);
    bool recollect() const { return m_recollect; }
    void setRecollect(bool value);
    bool batchRunning() const { return m_batchRunning; }
    void setBatchRunning(bool value);
    bool batchStop() const { return m_batchStop; }
    void setBatchStop(bool value);
    QString batchText() const { return m_batchText; }
    void setBatchText(const QString &text);
    QString lastOutline() const { return m_lastOutline; }
    void setLastOutline(const QString &text);
    const Pacing &pacing() const { return m_pacing; }
    void setPacing(const Pacing &pacing) { m_pacing = pacing; }

    void say(const QString &text, int kind);
    // Addresses outside the film site (or not https) are ignored.
    void load(const QString &url);
    void search(const QString &text);
    // true once the page has loaded; false at once for a refused address, on a failed load or after the wait.
    void openAndWait(const QString &url, std::function<void(bool)> done);

    static std::optional<QString> subjectID(const QUrl &url);
    static std::optional<QString> personID(const QUrl &url);

    // One call of the page script: its JSON object, none when it gave no object, or the failure's text.
    using ScriptDone = std::function<void(const std::optional<QJsonObject> &result, const QString &error)>;
    void runPageScript(const QString &body, const QJsonObject &args, ScriptDone done);
    void imageUserAgent(std::function<void(const QString &)> done);
    void downloadImage(const QString &url, const QString &userAgent, ImageSource::Done done);

    // The collection flows; each reports only through the fields above and calls done when it has ended.
    void collect(std::shared_ptr<API> api, bool force, std::function<void()> done = {});
    void collectPerson(std::shared_ptr<API> api, std::function<void()> done = {});
    void collectAllMissing(std::shared_ptr<API> api, std::function<void()> done = {});

signals:
    void changed();

private:
    void mirrorBrowser();
    void onProgress(const QVariant &body);
    void endWait(bool ok);

    std::unique_ptr<Browser> m_web;
    std::unique_ptr<ImageSource> m_images;
    QString m_pageTitle;
    bool m_canGoBack = false;
    bool m_canGoForward = false;
    bool m_onMoviePage = false;
    bool m_onPersonPage = false;
    NeedDetailList m_needDetail;
    bool m_loading = false;
    bool m_busy = false;
    QString m_progressText;
    double m_progressValue = 0;
    QString m_message;
    int m_messageKind = Neutral;
    int m_maxPeople = kDefaultMaxPeople;
    bool m_recollect = false;
    std::function<void(bool)> m_navWaiter;
    quint64 m_waitNumber = 0;
    bool m_batchRunning = false;
    bool m_batchStop = false;
    QString m_batchText;
    QString m_lastOutline;
    Pacing m_pacing;
};
