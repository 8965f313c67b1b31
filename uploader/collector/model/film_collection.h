#pragma once

#include "uploader/collector/model/flow_support.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>

class API;
class DoubanModel;

// Collects the open film page: asks the server whether it has the film, lets the page script read the film and its
// people, downloads the poster and portraits, posts everything in one request and says what was saved.
class FilmCollection : public std::enable_shared_from_this<FilmCollection>
{
public:
    static constexpr qint64 kImageBudget = 30 * 1024 * 1024;

    static void start(DoubanModel *model, std::shared_ptr<API> api, bool force, std::function<void()> done);

    FilmCollection(DoubanModel *model, std::shared_ptr<API> api, bool force, std::function<void()> done);

private:
    template <typename Flow>
    friend void FlowSupport::readOpenPage(const std::shared_ptr<Flow> &flow, const QString &body,
                                          const QJsonObject &args, const QString &nothing);

    void checkLibrary();
    void readPage();
    void takeResult(const QJsonObject &result);
    void fetchPoster();
    void fetchPortrait(int index);
    void save();
    void report(const QJsonObject &reply);
    void fail(const FlowSupport::Failure &failure);
    void end(const QString &message, int kind);

    QPointer<DoubanModel> m_model;
    std::shared_ptr<API> m_api;
    bool m_force;
    std::function<void()> m_done;
    QString m_id;
    QJsonObject m_movie;
    QJsonArray m_people;
    QString m_posterUrl;
    QStringList m_notes;
    int m_detailFailed = 0;
    bool m_blocked = false;
    QString m_userAgent;
    qint64 m_imageBytes = 0;
};
