/*
 * Collects the person page open in the window. start checks the page and marks the model busy,
 * readOpenPage runs the script, takeResult keeps the person and downloads the portrait, save posts
 * them, and end reports the outcome. Callbacks hold the run through shared_from_this and stop
 * silently once the QPointer model is gone. A successful save also removes this person from the
 * model's need-detail list that a film run fills.
 */
#include "uploader/collector/model/person_collection.h"

#include "qt/base/json_fields.h"
#include "uploader/collector/model/douban_model.h"
#include "uploader/collector/model/page_script.h"
#include "uploader/collector/model/person_reading.h"

#include <QJsonArray>

using namespace FlowSupport;

void PersonCollection::start(DoubanModel *model, std::shared_ptr<API> api, std::function<void()> done)
{
    auto run = std::make_shared<PersonCollection>(model, std::move(api), std::move(done));
    // A busy model means another run is active, so done is called with no message.
    if (model->busy())
        return run->m_done();
    if (!model->onPersonPage()) {
        model->say(QStringLiteral("请先打开某位演员 / 导演的页面（网址形如 …/personage/数字/）"),
                   DoubanModel::Attention);
        return run->m_done();
    }
    model->setBusy(true);
    model->setProgress(QStringLiteral("读取这位影人…"), 0.1);
    model->say({}, DoubanModel::Neutral);
    run->read();
}

PersonCollection::PersonCollection(DoubanModel *model, std::shared_ptr<API> api, std::function<void()> done)
    : m_model(model), m_api(std::move(api)), m_done(done ? std::move(done) : [] {})
{}

void PersonCollection::read()
{
    readOpenPage(shared_from_this(), PageScript::kCollectPerson, {},
                 QStringLiteral("没有读到内容（页面还没加载完？）"));
}

void PersonCollection::takeResult(const QJsonObject &result)
{
    // A string reason is shown as is; a blocked read is reported as Attention instead of Failure.
    if (result.value(QStringLiteral("ok")) != QJsonValue(true)) {
        const QJsonValue reason = result.value(QStringLiteral("reason"));
        return end(reason.isString() ? reason.toString() : QStringLiteral("采集失败"),
                   result.value(QStringLiteral("blocked")).toBool(false) ? DoubanModel::Attention
                                                                         : DoubanModel::Failure);
    }
    const QJsonObject person = result.value(QStringLiteral("person")).toObject();
    // Without a string douban_id there is nothing to save under, so the run fails.
    if (!result.value(QStringLiteral("person")).isObject() || !person.value(QStringLiteral("douban_id")).isString())
        return end(QStringLiteral("没有读到影人资料"), DoubanModel::Failure);
    m_id = person.value(QStringLiteral("douban_id")).toString();
    m_name = JsonFields::text(person.value(QStringLiteral("name"))).value_or(QString());
    m_missing = JsonFields::texts(result.value(QStringLiteral("missing")));
    // Kept as a flag because toObject gives an empty object both when the outline is absent and
    // when it is empty.
    m_hasOutline = result.value(QStringLiteral("outline")).isObject();
    m_outline = result.value(QStringLiteral("outline")).toObject();
    m_model->setProgress(QStringLiteral("下载头像…"), 0.5);
    m_model->imageUserAgent([self = shared_from_this(), person](const QString &ua) {
        if (!self->m_model)
            return;
        const QString url = JsonFields::text(person.value(QStringLiteral("photo_url"))).value_or(QString());
        // Without a photo address the person is saved at once. A failed download also saves the
        // person, only without the photo.
        if (url.isEmpty())
            return self->save(PersonReading::posted(person, std::nullopt));
        self->m_model->downloadImage(url, ua, [self, person](const std::optional<QByteArray> &bytes) {
            if (self->m_model)
                self->save(PersonReading::posted(person, bytes));
        });
    });
}

void PersonCollection::save(const QJsonObject &person)
{
    m_model->setProgress(QStringLiteral("保存…"), 0.85);
    post(m_api, QStringLiteral("/api/meta/person"), {{QStringLiteral("people"), QJsonArray{person}}}, 120,
         [self = shared_from_this()](const std::optional<QJsonObject> &reply, const std::optional<Failure> &failure) {
             if (!self->m_model)
                 return;
             if (failure)
                 return self->fail(*failure);
             DoubanModel *model = self->m_model;
             NeedDetailList need = model->needDetail();
             // Only entries with this person's id are dropped, which lets a film's remaining list
             // shrink as people are collected one by one.
             need.removeIf([&self](const NeedDetail &entry) { return entry.id == self->m_id; });
             model->setNeedDetail(need);
             // The portrait part depends on the server's photos count rather than on whether a
             // download succeeded.
             QString message = QStringLiteral("已保存影人「") + self->m_name + QStringLiteral("」的资料") +
                               (JsonFields::integer(reply->value(QStringLiteral("photos"))).value_or(0) >= 1
                                    ? QStringLiteral("，头像已保存")
                                    : QStringLiteral("，没有头像"));
             DoubanModel::MessageKind kind = DoubanModel::Success;
             // Unrecognised fields turn the outcome into Attention, and the page outline report is
             // stored only when the script returned an outline.
             if (!self->m_missing.isEmpty()) {
                 message += QStringLiteral("\n⚠ 这一页没认出：") + self->m_missing.join(QStringLiteral("、"));
                 if (self->m_hasOutline) {
                     model->setLastOutline(
                         PersonReading::outlineReport(self->m_name, self->m_missing, self->m_outline));
                     message += QStringLiteral("\n点下面的“复制页面结构”，发给我，我对着真实页面改。");
                 }
                 kind = DoubanModel::Attention;
             }
             model->setProgressValue(1.0);
             self->end(message, kind);
         });
}

void PersonCollection::fail(const Failure &failure)
{
    // Only 403 gets its own message; a 401 falls through to the description.
    if (failure.status() == 403)
        return end(QStringLiteral("这个账号没有“采集和管理资料库”权限"), DoubanModel::Failure);
    end(QStringLiteral("采集失败：") + failure.description(), DoubanModel::Failure);
}

void PersonCollection::end(const QString &message, int kind)
{
    m_model->say(message, kind);
    m_model->setBusy(false);
    m_model->setProgressText({});
    m_done();
}
