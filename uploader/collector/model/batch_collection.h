#pragma once

#include "uploader/collector/model/flow_support.h"
#include "uploader/collector/model/need_detail.h"

#include <QJsonObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class API;
class DoubanModel;

// Works through the people still missing details: opens each one's page in the browser, reads it, downloads the
// portrait, posts the person and pauses before the next. Stops at a check of the site, at a missing permission and
// when asked to; reports one summary.
class BatchCollection : public std::enable_shared_from_this<BatchCollection>
{
public:
    static void start(DoubanModel *model, std::shared_ptr<API> api, std::function<void()> done);

    BatchCollection(DoubanModel *model, std::shared_ptr<API> api, std::function<void()> done);

private:
    void visit(int index);
    void open(int index, bool onMovieHost);
    void read(int index);
    void takeResult(int index, const QJsonObject &result);
    void save(int index, const QJsonObject &person, const QStringList &missing);
    void failed(int index, const FlowSupport::Failure &failure);
    void skip(int index, const QString &why);
    void pauseThenVisit(int index);
    void finish();

    QPointer<DoubanModel> m_model;
    std::shared_ptr<API> m_api;
    std::function<void()> m_done;
    NeedDetailList m_snapshot;
    int m_successes = 0;
    QStringList m_failures;
    QString m_stopReason;
};
