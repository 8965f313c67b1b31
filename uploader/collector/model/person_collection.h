/*
 * Declares the person run. It lives in a shared_ptr so its callbacks keep it alive, and it
 * befriends readOpenPage so the shared page-reading template can reach its private takeResult,
 * fail and end.
 */
#pragma once

#include "uploader/collector/model/flow_support.h"

#include <QJsonObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class API;
class DoubanModel;

// Collects the open person page: the page script reads it, the portrait is downloaded and the person posted.
class PersonCollection : public std::enable_shared_from_this<PersonCollection>
{
public:
    static void start(DoubanModel *model, std::shared_ptr<API> api, std::function<void()> done);

    PersonCollection(DoubanModel *model, std::shared_ptr<API> api, std::function<void()> done);

private:
    template <typename Flow>
    friend void FlowSupport::readOpenPage(const std::shared_ptr<Flow> &flow, const QString &body,
                                          const QJsonObject &args, const QString &nothing);

    void read();
    void takeResult(const QJsonObject &result);
    void save(const QJsonObject &person);
    void fail(const FlowSupport::Failure &failure);
    void end(const QString &message, int kind);

    // Checked by each callback, which returns once the model is gone.
    QPointer<DoubanModel> m_model;
    std::shared_ptr<API> m_api;
    std::function<void()> m_done;
    QString m_id;
    QString m_name;
    QStringList m_missing;
    QJsonObject m_outline;
    // Set from the script result; save uses it to decide whether to build an outline report.
    bool m_hasOutline = false;
};
