#pragma once

#include "uploader/core/api_error.h"

#include <QJsonObject>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class API;

// What the collection flows share: one failure type for server and script calls, and the timers between steps.
namespace FlowSupport {

// A failed step: a server call (api set) or a page-script call (text only).
struct Failure {
    std::optional<APIError> api;
    QString text;

    int status() const { return api ? int(api->status) : 0; }
    QString description() const { return api ? api->errorDescription() : text; }
};

using PostDone = std::function<void(const std::optional<QJsonObject> &reply, const std::optional<Failure> &failure)>;
void post(const std::shared_ptr<API> &api, const QString &path, const QJsonObject &body, double timeoutSeconds,
          PostDone done);

// Runs fn after ms on context's thread, unless context is gone by then.
void after(QObject *context, int ms, std::function<void()> fn);

}  // namespace FlowSupport
