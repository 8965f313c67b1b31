#pragma once

#include "uploader/collector/model/douban_model.h"
#include "uploader/core/api_error.h"

#include <QJsonObject>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class API;

// What the collection flows share: one failure type for server and script calls, the reading of a whole page
// and the timers between steps.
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

// Runs the page script for a flow that reads the one open page (the flow befriends this): a script error
// fails the flow, no readable result ends it with `nothing` as a failure, a result goes to its takeResult.
// Nothing runs once the model has gone.
template <typename Flow>
void readOpenPage(const std::shared_ptr<Flow> &flow, const QString &body, const QJsonObject &args,
                  const QString &nothing)
{
    flow->m_model->runPageScript(body, args,
                                 [flow, nothing](const std::optional<QJsonObject> &result, const QString &error) {
                                     if (!flow->m_model)
                                         return;
                                     if (!error.isEmpty())
                                         return flow->fail(Failure{std::nullopt, error});
                                     if (!result)
                                         return flow->end(nothing, DoubanModel::Failure);
                                     flow->takeResult(*result);
                                 });
}

// Runs fn after ms on context's thread, unless context is gone by then.
void after(QObject *context, int ms, std::function<void()> fn);

}  // namespace FlowSupport
