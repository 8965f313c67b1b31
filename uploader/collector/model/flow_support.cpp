/*
 * Wraps the API client's JSON post into the shared reply-or-Failure callback and provides the
 * delayed step runner. Without a client, post fails at once with status 0.
 */
#include "uploader/collector/model/flow_support.h"

#include "uploader/core/api.h"

#include <QTimer>

namespace FlowSupport {

void post(const std::shared_ptr<API> &api, const QString &path, const QJsonObject &body, double timeoutSeconds,
          PostDone done)
{
    if (!api)
        return done(std::nullopt, Failure{APIError{0, QStringLiteral("服务器地址格式不对")}, {}});
    // The client stays alive until its reply has come back.
    api->postJSON(path, body, timeoutSeconds,
                  [api, done](const std::optional<QJsonObject> &reply, const APIError &error) {
                      // An error is wrapped together with its API status, so the flows can switch
                      // on codes such as 401 and 403.
                      if (reply)
                          return done(reply, std::nullopt);
                      done(std::nullopt, Failure{error, {}});
                  });
}

void after(QObject *context, int ms, std::function<void()> fn)
{
    // A negative delay runs as soon as possible.
    QTimer::singleShot(std::max(ms, 0), context, std::move(fn));
}

}  // namespace FlowSupport
