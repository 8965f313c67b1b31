#pragma once

#include <QWebEnginePage>

#include <functional>

// A page that opens only the main-frame addresses it is allowed, no new windows and grants no permission.
class GuardedPage : public QWebEnginePage
{
    Q_OBJECT

public:
    GuardedPage(QWebEngineProfile *profile, std::function<bool(const QUrl &)> allowed, QObject *parent = nullptr);

protected:
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage *createWindow(WebWindowType type) override;

private:
    std::function<bool(const QUrl &)> m_allowed;
};
