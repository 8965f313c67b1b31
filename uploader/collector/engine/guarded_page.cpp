/*
 * Builds a web page that turns off plugins, the PDF viewer, window opening, clipboard, screen
 * capture, full screen and local content's access to remote and file addresses. It denies every
 * feature permission, file-system access request and protocol-handler request, and lets a
 * main-frame navigation through only when the predicate given at construction allows its address.
 */
#include "uploader/collector/engine/guarded_page.h"

#include <QWebEngineFileSystemAccessRequest>
#include <QWebEngineRegisterProtocolHandlerRequest>
#include <QWebEngineSettings>

GuardedPage::GuardedPage(QWebEngineProfile *profile, std::function<bool(const QUrl &)> allowed, QObject *parent)
    : QWebEnginePage(profile, parent), m_allowed(std::move(allowed))
{
    QWebEngineSettings *s = settings();
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    s->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, false);

    connect(this, &QWebEnginePage::featurePermissionRequested, this, [this](const QUrl &origin, Feature feature) {
        setFeaturePermission(origin, feature, PermissionDeniedByUser);
    });
    connect(this, &QWebEnginePage::fileSystemAccessRequested, this,
            [](QWebEngineFileSystemAccessRequest request) { request.reject(); });
    connect(this, &QWebEnginePage::registerProtocolHandlerRequested, this,
            [](QWebEngineRegisterProtocolHandlerRequest request) { request.reject(); });
}

bool GuardedPage::acceptNavigationRequest(const QUrl &url, NavigationType, bool isMainFrame)
{
    // Subframes are never filtered here; only a main-frame address must pass m_allowed, so a
    // refused main-frame move leaves the current page in place.
    return !isMainFrame || m_allowed(url);
}

// Returning null means window.open and new-window links open nothing.
QWebEnginePage *GuardedPage::createWindow(WebWindowType) { return nullptr; }
