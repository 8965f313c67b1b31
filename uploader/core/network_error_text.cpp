/*
 * Maps a Qt network error code to a short Chinese message for the user, giving related codes one
 * shared message; every code not listed shows its number instead.
 */
#include "uploader/core/network_error_text.h"

QString NetworkErrorText::describe(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError: return QStringLiteral("服务器拒绝连接");
    case QNetworkReply::RemoteHostClosedError: return QStringLiteral("服务器断开了连接");
    case QNetworkReply::HostNotFoundError: return QStringLiteral("找不到服务器");
    case QNetworkReply::TimeoutError: return QStringLiteral("连接超时");
    case QNetworkReply::OperationCanceledError: return QStringLiteral("请求已取消");
    case QNetworkReply::SslHandshakeFailedError: return QStringLiteral("安全连接建立失败（证书无效或不受信任）");
    // Temporary failure, session failure and background-not-allowed are all reported as the
    // network being unavailable for now.
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError: return QStringLiteral("网络暂时不可用");
    // All five proxy errors share one message saying the proxy connection failed.
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError: return QStringLiteral("代理服务器连接失败");
    case QNetworkReply::InsecureRedirectError: return QStringLiteral("服务器要求跳转到别的地址，已拒绝");
    case QNetworkReply::TooManyRedirectsError: return QStringLiteral("跳转次数太多");
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolFailure: return QStringLiteral("服务器的回应无法识别");
    // The message carries the enum's integer value, so an unlisted error with value 203 reads as
    // network error code 203.
    default: return QStringLiteral("网络错误（代码 %1）").arg(int(error));
    }
}
