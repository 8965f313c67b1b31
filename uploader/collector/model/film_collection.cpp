/*
 * Collects the film page open in the window as a chain of asynchronous steps. checkLibrary asks
 * the server whether the film is stored, readPage runs the page script, and takeResult keeps the
 * film and its people. fetchPoster and fetchPortrait then add the images one at a time, save posts
 * everything, and report builds the closing message. Each callback holds the run through
 * shared_from_this and the model through a QPointer, so a callback that finds the model gone
 * returns without calling anything further, done included. Every other path finishes in end, which
 * clears the model's busy state and calls done.
 */
#include "uploader/collector/model/film_collection.h"

#include "qt/base/json_fields.h"
#include "uploader/collector/model/douban_model.h"
#include "uploader/collector/model/douban_sites.h"
#include "uploader/collector/model/page_script.h"

#include <QJsonArray>

using namespace FlowSupport;

namespace {

// Shown when the window is not on a film page or its address has no subject id; it names the movie
// host so the user sees which address is expected.
const QString kNoFilmPage = QStringLiteral("请先在窗口里打开某部影片的详情页（网址形如 ") + DoubanSites::kMovieHost +
                            QStringLiteral("/subject/数字/）");
// The reason given to a need_detail entry whose why is missing or not a string.
const QString kWhyUnread = QStringLiteral("页面读到了但没认出生日、简介等");

// Entries without both a string id and a string name are dropped, and a value that is not an array
// gives an empty list.
NeedDetailList needDetailOf(const QJsonValue &value)
{
    NeedDetailList out;
    for (const QJsonValue &item : value.toArray()) {
        const QJsonObject entry = item.toObject();
        if (!entry.value(QStringLiteral("id")).isString() || !entry.value(QStringLiteral("name")).isString())
            continue;
        const QJsonValue why = entry.value(QStringLiteral("why"));
        out.append({entry.value(QStringLiteral("id")).toString(), entry.value(QStringLiteral("name")).toString(),
                    why.isString() ? why.toString() : kWhyUnread});
    }
    return out;
}

}  // namespace

// A busy model means another run is active, so done is called at once with no message. The object
// is built first so that an empty done still goes through the constructor's no-op default.
void FilmCollection::start(DoubanModel *model, std::shared_ptr<API> api, bool force, std::function<void()> done)
{
    auto run = std::make_shared<FilmCollection>(model, std::move(api), force, std::move(done));
    if (model->busy())
        return run->m_done();
    const auto id = DoubanModel::subjectID(model->web()->url());
    if (!model->onMoviePage() || !id) {
        model->say(kNoFilmPage, DoubanModel::Attention);
        return run->m_done();
    }
    run->m_id = *id;
    // Busy is set only after both checks pass and is cleared only in end, so every later failure
    // must reach end.
    model->setBusy(true);
    model->setProgress(QStringLiteral("检查是否已经采集过…"), 0);
    model->say({}, DoubanModel::Neutral);
    run->checkLibrary();
}

// An empty done becomes a no-op, so end and start call m_done without a check.
FilmCollection::FilmCollection(DoubanModel *model, std::shared_ptr<API> api, bool force, std::function<void()> done)
    : m_model(model), m_api(std::move(api)), m_force(force), m_done(done ? std::move(done) : [] {})
{}

void FilmCollection::checkLibrary()
{
    // With force, the library check is skipped and the page is read even if the film is already
    // stored.
    if (m_force)
        return readPage();
    const QJsonObject body{{QStringLiteral("ids"), QJsonArray{m_id}}};
    post(m_api, QStringLiteral("/api/meta/has"), body, 20,
         [self = shared_from_this()](const std::optional<QJsonObject> &reply, const std::optional<Failure> &failure) {
             // The model is gone, for example because the window closed, so the run stops
             // silently.
             if (!self->m_model)
                 return;
             if (failure)
                 return self->fail(*failure);
             // post always passes a reply when there is no failure, so dereferencing it is
             // covered. The film counts as stored only when has is an object keyed by this id.
             const QJsonValue has = reply->value(QStringLiteral("has"));
             if (has.isObject() && has.toObject().contains(self->m_id))
                 return self->end(QStringLiteral("这部已经采集过了（资料库里已有），已跳过，没有重复读取和上传。\n"
                                                 "需要重新采集的话，勾选下面的“已采集过的也重新采集”再点一次。"),
                                  DoubanModel::Success);
             self->readPage();
         });
}

void FilmCollection::readPage()
{
    // The model's maxPeople reaches the script as opts.maxPeople.
    const QJsonObject args{{QStringLiteral("opts"), QJsonObject{{QStringLiteral("maxPeople"), m_model->maxPeople()}}}};
    readOpenPage(shared_from_this(), PageScript::kCollectFilm, args,
                 QStringLiteral("没有读到内容（页面还没加载完？请稍等再点）"));
}

void FilmCollection::takeResult(const QJsonObject &result)
{
    // Read before the ok check because it matters on both paths. A failed read becomes an
    // Attention message with an appended hint. A successful read is marked as partial for report.
    const bool blocked = result.value(QStringLiteral("blocked")).toBool(false);
    if (result.value(QStringLiteral("ok")) != QJsonValue(true)) {
        // A reason that is present but not a string is replaced by the generic failure text.
        QString reason = JsonFields::text(result.value(QStringLiteral("reason"))).value_or(QString());
        if (!result.value(QStringLiteral("reason")).isString())
            reason = QStringLiteral("采集失败");
        if (blocked)
            reason += QStringLiteral("\n在窗口里完成验证后，回到影片页再点一次“采集这部”。");
        return end(reason, blocked ? DoubanModel::Attention : DoubanModel::Failure);
    }
    m_notes = JsonFields::texts(result.value(QStringLiteral("notes")));
    // Set before the movie checks, so the model's need-detail list is replaced even when the run
    // then fails for lack of a film or title.
    m_model->setNeedDetail(needDetailOf(result.value(QStringLiteral("need_detail"))));
    m_blocked = blocked;
    if (!result.value(QStringLiteral("movie")).isObject())
        return end(QStringLiteral("没有读到影片资料"), DoubanModel::Failure);
    m_movie = result.value(QStringLiteral("movie")).toObject();
    m_people = result.value(QStringLiteral("people")).toArray();
    if (JsonFields::text(m_movie.value(QStringLiteral("title"))).value_or(QString()).isEmpty())
        return end(QStringLiteral("没有读到片名。豆瓣页面结构可能变了，或者页面还没加载完。"), DoubanModel::Failure);
    // Counted now because save strips detail_failed before posting, while report still needs the
    // count.
    for (const QJsonValue &person : std::as_const(m_people)) {
        if (person.toObject().value(QStringLiteral("detail_failed")).toBool(false))
            ++m_detailFailed;
    }
    const QJsonValue poster = result.value(QStringLiteral("poster_url"));
    m_posterUrl = poster.isString() ? poster.toString() : QString();
    m_model->setProgress(QStringLiteral("下载海报和头像…"), 0.72);
    // The user agent is fetched once and reused for the poster and every portrait. Without a
    // poster string, a note is added and the portraits start at once.
    m_model->imageUserAgent([self = shared_from_this(), hasPoster = poster.isString()](const QString &ua) {
        if (!self->m_model)
            return;
        self->m_userAgent = ua;
        if (hasPoster)
            return self->fetchPoster();
        self->m_notes.append(QStringLiteral("页面上没有找到海报"));
        self->fetchPortrait(0);
    });
}

void FilmCollection::fetchPoster()
{
    m_model->downloadImage(
        m_posterUrl, m_userAgent, [self = shared_from_this()](const std::optional<QByteArray> &bytes) {
            if (!self->m_model)
                return;
            if (bytes) {
                // The bytes travel inside the movie object as base64, and their size starts the
                // image budget.
                self->m_movie.insert(QStringLiteral("poster_b64"), QString::fromLatin1(bytes->toBase64()));
                self->m_imageBytes = bytes->size();
            } else {
                // fetchPoster runs only for a string poster_url, but that string can be empty, and
                // then the note reads as no poster rather than as a failed download.
                self->m_notes.append(self->m_posterUrl.isEmpty() ? QStringLiteral("页面上没有找到海报")
                                                                 : QStringLiteral("海报没下载下来"));
            }
            self->fetchPortrait(0);
        });
}

// Handles one index per call, and each download's callback schedules the next one after the
// model's portrait gap. Running past the last person, or exhausting the budget, leads to save.
void FilmCollection::fetchPortrait(int index)
{
    const int n = int(m_people.size());
    if (index >= n)
        return save();
    // The budget is checked before each download, so the total can pass kImageBudget by the last
    // image fetched.
    if (m_imageBytes > kImageBudget) {
        m_notes.append(QStringLiteral("图片太多，后面的头像没传"));
        return save();
    }
    // Progress moves from 0.72 toward 0.92 across the people: with 10 people, index 5 gives 0.72 +
    // 0.2 * 5 / 10 = 0.82.
    m_model->setProgressValue(0.72 + 0.2 * index / std::max(n, 1));
    const QString url =
        JsonFields::text(m_people.at(index).toObject().value(QStringLiteral("photo_url"))).value_or(QString());
    // People without a photo address are skipped immediately, with no pause between them.
    if (url.isEmpty())
        return fetchPortrait(index + 1);
    m_model->downloadImage(url, m_userAgent,
                           [self = shared_from_this(), index](const std::optional<QByteArray> &bytes) {
                               if (!self->m_model)
                                   return;
                               // A failed portrait leaves the person unchanged, adds no note, and
                               // the walk continues.
                               if (bytes) {
                                   QJsonObject person = self->m_people.at(index).toObject();
                                   person.insert(QStringLiteral("photo_b64"), QString::fromLatin1(bytes->toBase64()));
                                   self->m_people.replace(index, person);
                                   self->m_imageBytes += bytes->size();
                               }
                               // The pause uses the model as its timer context, so it is dropped
                               // if the model is destroyed in the meantime.
                               after(self->m_model, self->m_model->pacing().portraitGapMs,
                                     [self, index] { self->fetchPortrait(index + 1); });
                           });
}

void FilmCollection::save()
{
    // The photo address and the detail_failed marker are used only here and are removed before the
    // people are posted.
    for (qsizetype i = 0; i < m_people.size(); ++i) {
        QJsonObject person = m_people.at(i).toObject();
        person.remove(QStringLiteral("photo_url"));
        person.remove(QStringLiteral("detail_failed"));
        m_people.replace(i, person);
    }
    m_model->setProgress(QStringLiteral("保存到资料库…"), 0.95);
    const QString path = QStringLiteral("/api/meta/ingest") + (m_force ? QStringLiteral("?force=1") : QString());
    const QJsonObject body{{QStringLiteral("movie"), m_movie}, {QStringLiteral("people"), m_people}};
    post(m_api, path, body, 120,
         [self = shared_from_this()](const std::optional<QJsonObject> &reply, const std::optional<Failure> &failure) {
             if (!self->m_model)
                 return;
             if (failure)
                 return self->fail(*failure);
             // skipped means the server kept its existing copy, and the run ends as a success
             // without counts.
             if (reply->value(QStringLiteral("skipped")).toBool(false))
                 return self->end(QStringLiteral("这部已经采集过了，没有重复保存。"), DoubanModel::Success);
             self->report(*reply);
         });
}

void FilmCollection::report(const QJsonObject &reply)
{
    const qint64 people = JsonFields::integer(reply.value(QStringLiteral("people"))).value_or(0);
    const qint64 photos = JsonFields::integer(reply.value(QStringLiteral("photos"))).value_or(0);
    const QString title = JsonFields::text(m_movie.value(QStringLiteral("title"))).value_or(QString());
    QString s =
        reply.value(QStringLiteral("created")).toBool(false) ? QStringLiteral("已保存《") : QStringLiteral("已更新《");
    // Detailed people are the saved people minus those whose detail page failed, floored at 0. For
    // example, 12 saved with 3 failures reads as 9 detailed and 3 stored with name and role only.
    s += title +
         QStringLiteral("》：影人 %1 位（详细资料 %2 位").arg(people).arg(std::max<qint64>(people - m_detailFailed, 0));
    if (m_detailFailed > 0)
        s += QStringLiteral("，%1 位只存了名字和角色").arg(m_detailFailed);
    s += QStringLiteral("），头像 %1 张").arg(photos);
    s += reply.value(QStringLiteral("poster")).toBool(false) ? QStringLiteral("，海报已保存")
                                                             : QStringLiteral("，没有海报");
    const NeedDetailList &need = m_model->needDetail();
    if (!need.isEmpty()) {
        QStringList names;
        // At most eight names are listed, and with nine or more a trailing mark shows that more
        // exist.
        for (int i = 0; i < std::min<int>(8, int(need.size())); ++i)
            names.append(need.at(i).name);
        s += QStringLiteral("\n⚠ 有 %1 位影人没采集到详细资料（生日、性别、简介等）：").arg(need.size()) +
             names.join(QStringLiteral("、")) + (need.size() >= 9 ? QStringLiteral(" 等") : QString()) +
             QStringLiteral("\n可以在窗口里手动点开他们的页面，点“采集这位”补上；或者把下面的提示发给我。");
    }
    if (m_blocked)
        s += QStringLiteral(
            "\n⚠ 采集到一半时豆瓣要求验证，已停下，只存了已读到的部分。完成验证后再点一次“采集这部”会补全"
            "（同一部会更新，不会重复）。");
    // Local notes come first, followed by any warnings from the server.
    const QStringList notes = m_notes + JsonFields::texts(reply.value(QStringLiteral("warnings")));
    if (!notes.isEmpty())
        s += QStringLiteral("\n提示：") + notes.join(QStringLiteral("；"));
    // A blocked read, any note, or any person still lacking detail turns the outcome into
    // Attention.
    const DoubanModel::MessageKind kind =
        m_blocked || !notes.isEmpty() || !need.isEmpty() ? DoubanModel::Attention : DoubanModel::Success;
    m_model->setProgressValue(1.0);
    end(s, kind);
}

void FilmCollection::fail(const Failure &failure)
{
    // Only 401 and 403 get their own messages; anything else, including script errors whose status
    // is 0, uses the failure's description.
    if (failure.status() == 401)
        return end(QStringLiteral("登录已过期，请回到主窗口重新登录"), DoubanModel::Failure);
    if (failure.status() == 403)
        return end(QStringLiteral("这个账号没有“采集和管理资料库”权限，请让管理员在“用户”里给角色勾上。"),
                   DoubanModel::Failure);
    end(QStringLiteral("采集失败：") + failure.description(), DoubanModel::Failure);
}

// The single exit of a run. It shows the message, clears busy and the progress text, and calls
// done last so the caller sees the model already idle.
void FilmCollection::end(const QString &message, int kind)
{
    m_model->say(message, kind);
    m_model->setBusy(false);
    m_model->setProgressText({});
    m_done();
}
