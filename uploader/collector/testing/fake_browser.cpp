/*
 * Implements the test doubles. Every answer is posted on a zero-delay timer, so callbacks and
 * signals arrive only after the caller returns to the event loop, as they would from a real
 * engine. Loads, calls and image requests are recorded before anything is answered.
 */
#include "uploader/collector/testing/fake_browser.h"

#include <QTimer>

namespace tavo::test {

void FakeBrowser::load(const QUrl &url)
{
    loads.append(url);
    if (!autoFinish)
        return;
    // A URL without an entry in finalAddress lands on itself.
    const QUrl landed = finalAddress.value(url, url);
    const bool ok = !failing.contains(url);
    QTimer::singleShot(0, this, [this, landed, ok] {
        // A failed load leaves the current address unchanged but still emits loadEnded(false).
        if (ok)
            setPage(landed);
        emit loadEnded(ok);
    });
}

void FakeBrowser::callAsync(const QString &, const QString &body, const QJsonObject &args, CallDone done)
{
    const Call call{body, args};
    calls.append(call);
    QTimer::singleShot(0, this, [this, call, done] {
        if (answer)
            answer(call, done);
        else
            done(std::nullopt, {});
    });
}

void FakeBrowser::evaluate(const QString &, std::function<void(const QVariant &)> done)
{
    QTimer::singleShot(0, this, [this, done] { done(userAgent); });
}

void FakeBrowser::setPage(const QUrl &url, const QString &title)
{
    m_url = url;
    m_title = title;
    emit stateChanged();
}

void FakeImages::download(const QString &url, const QString &userAgent, Done done)
{
    requested.append(url);
    agents.append(userAgent);
    // An unknown address is answered with no bytes, still asynchronously.
    if (!images.contains(url))
        return QTimer::singleShot(0, [done] { done(std::nullopt); });
    QTimer::singleShot(0, [done, bytes = images.value(url)] { done(bytes); });
}

}  // namespace tavo::test
