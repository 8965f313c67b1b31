/*
 * Works through a snapshot of the people still missing details, one person at a time, as a chain
 * of asynchronous steps: visit shows progress and opens the page, read runs the page script,
 * takeResult checks the result and fetches the portrait, save posts the person, and pauseThenVisit
 * waits a random time before the next index. Each callback holds a shared_ptr to the run, so the
 * run lives until its last callback has fired. The QPointer to the model ends any step silently
 * once the model is gone. A skip moves on at once and a failure after a pause; a site check, a 403
 * or the stop flag end the run early, and finish writes the one summary.
 */
#include "uploader/collector/model/batch_collection.h"

#include "qt/base/json_fields.h"
#include "uploader/collector/model/douban_model.h"
#include "uploader/collector/model/douban_sites.h"
#include "uploader/collector/model/page_script.h"
#include "uploader/collector/model/person_reading.h"

#include <QJsonArray>
#include <QRandomGenerator>

using namespace FlowSupport;

void BatchCollection::start(DoubanModel *model, std::shared_ptr<API> api, std::function<void()> done)
{
    // The run is built even when nothing will happen, so that m_done is called on a refused start
    // as well.
    auto run = std::make_shared<BatchCollection>(model, std::move(api), std::move(done));
    // Refused while a batch or another flow is running, or when nothing is missing; the model is
    // left untouched then.
    if (model->batchRunning() || model->busy() || model->needDetail().isEmpty())
        return run->m_done();
    model->setBatchRunning(true);
    model->setBatchStop(false);
    // Cleared so that finish only reports the page outlines of this run.
    model->setLastOutline({});
    // A copy: save removes finished people from the model's list while this run keeps walking the
    // same indices here.
    run->m_snapshot = model->needDetail();
    run->visit(0);
}

// An empty done becomes a no-op, so finish and start can call m_done without checking it.
BatchCollection::BatchCollection(DoubanModel *model, std::shared_ptr<API> api, std::function<void()> done)
    : m_model(model), m_api(std::move(api)), m_done(done ? std::move(done) : [] {})
{}

void BatchCollection::visit(int index)
{
    // The model is gone: the run ends here without finish, which would use the model, so m_done is
    // not called on this path.
    if (!m_model)
        return;
    if (index >= m_snapshot.size())
        return finish();
    // The stop flag is only checked here, between people, so a person already under way is
    // finished first.
    if (m_model->batchStop()) {
        m_stopReason = QStringLiteral("已手动停止");
        return finish();
    }
    const int n = int(m_snapshot.size());
    // For index 0 of 5 the line shows 1/5 and the value is 0/5 = 0; the bar only reaches 1 in
    // finish.
    const QString line = QStringLiteral("补采影人 %1/%2：").arg(index + 1).arg(n) + m_snapshot.at(index).name;
    m_model->setBatchText(line);
    m_model->setProgress(line, double(index) / n);
    m_model->setBusy(true);
    open(index, false);
}

void BatchCollection::open(int index, bool onMovieHost)
{
    // A bad id gives none. opened(false) then retries on the movie host, where personPage gives
    // none again, so the person is skipped after both tries.
    const auto page = DoubanSites::personPage(m_snapshot.at(index).id, onMovieHost);
    auto opened = [self = shared_from_this(), index, onMovieHost](bool ok) {
        if (!self->m_model)
            return;
        // A loaded page is not enough: the address must still be a person page, so a redirect
        // elsewhere counts as failed. The settle wait comes before reading.
        if (ok && DoubanModel::personID(self->m_model->web()->url()))
            return after(self->m_model, self->m_model->pacing().settleMs, [self, index] { self->read(index); });
        // The first failure retries the same id on the movie host's celebrity path; a second
        // failure skips the person.
        if (!onMovieHost)
            return self->open(index, true);
        self->skip(index, QStringLiteral("页面打不开"));
    };
    if (!page)
        return opened(false);
    m_model->openAndWait(page->toString(), opened);
}

void BatchCollection::read(int index)
{
    m_model->runPageScript(
        PageScript::kCollectPerson, {},
        [self = shared_from_this(), index](const std::optional<QJsonObject> &result, const QString &error) {
            if (!self->m_model)
                return;
            // A failed call has no HTTP status, so it is recorded as a failure and followed by the
            // usual pause.
            if (!error.isEmpty())
                return self->failed(index, Failure{std::nullopt, error});
            // No JSON object came back: skipped at once, with no pause.
            if (!result)
                return self->skip(index, QStringLiteral("没读到内容"));
            self->takeResult(index, *result);
        });
}

void BatchCollection::takeResult(int index, const QJsonObject &result)
{
    // The page script saw a verification page. The run stops so the user can complete it; a new
    // run only covers people still in the model's list.
    if (result.value(QStringLiteral("blocked")).toBool(false)) {
        m_stopReason = QStringLiteral("豆瓣要求验证：") +
                       JsonFields::text(result.value(QStringLiteral("reason"))).value_or(QString()) +
                       QStringLiteral("。请在窗口里手动完成，然后点“补采全部”继续（已补的不会重复）");
        return finish();
    }
    const QJsonValue reason = result.value(QStringLiteral("reason"));
    // Anything short of ok being true with a person object is skipped, using the script's reason
    // when it is a string.
    if (result.value(QStringLiteral("ok")) != QJsonValue(true) || !result.value(QStringLiteral("person")).isObject())
        return skip(index, reason.isString() ? reason.toString() : QStringLiteral("没读到"));
    const QJsonObject person = result.value(QStringLiteral("person")).toObject();
    const QStringList missing = JsonFields::texts(result.value(QStringLiteral("missing")));
    // Three or more unrecognised fields count as a misread page: its outline is added to the
    // report, and save records the person as a failure.
    if (missing.size() >= 3 && result.value(QStringLiteral("outline")).isObject())
        m_model->setLastOutline(m_model->lastOutline() +
                                PersonReading::outlineReport(m_snapshot.at(index).name, missing,
                                                             result.value(QStringLiteral("outline")).toObject()));
    // The portrait is fetched with the browser's own user agent, or with the fallback when that
    // cannot be read.
    m_model->imageUserAgent([self = shared_from_this(), index, person, missing](const QString &ua) {
        if (!self->m_model)
            return;
        const QString url = JsonFields::text(person.value(QStringLiteral("photo_url"))).value_or(QString());
        if (url.isEmpty())
            return self->save(index, PersonReading::posted(person, std::nullopt), missing);
        // A failed download still saves the person, since posted is given whatever came back,
        // possibly none.
        self->m_model->downloadImage(url, ua, [self, index, person, missing](const std::optional<QByteArray> &bytes) {
            if (self->m_model)
                self->save(index, PersonReading::posted(person, bytes), missing);
        });
    });
}

void BatchCollection::save(int index, const QJsonObject &person, const QStringList &missing)
{
    post(m_api, QStringLiteral("/api/meta/person"), {{QStringLiteral("people"), QJsonArray{person}}}, 120,
         [self = shared_from_this(), index, missing](const std::optional<QJsonObject> &,
                                                     const std::optional<Failure> &failure) {
             if (!self->m_model)
                 return;
             if (failure)
                 return self->failed(index, *failure);
             const NeedDetail &entry = self->m_snapshot.at(index);
             // Fewer than three missing fields is a success: the person leaves the model's list.
             // Otherwise the person stays listed, so a later batch tries again.
             if (missing.size() < 3) {
                 ++self->m_successes;
                 // By the id the entry came with: the page may have redirected to another id.
                 NeedDetailList need = self->m_model->needDetail();
                 need.removeIf([&entry](const NeedDetail &other) { return other.id == entry.id; });
                 self->m_model->setNeedDetail(need);
             } else {
                 self->m_failures.append(entry.name + QStringLiteral("（页面读到了但没认出生日、简介等）"));
             }
             // The pause follows a success as well, so consecutive page opens are always spaced.
             self->pauseThenVisit(index + 1);
         });
}

void BatchCollection::failed(int index, const Failure &failure)
{
    // A 403 ends the whole run, since every later post would be refused the same way.
    if (failure.status() == 403) {
        m_stopReason = QStringLiteral("这个账号没有“采集和管理资料库”权限");
        return finish();
    }
    m_failures.append(m_snapshot.at(index).name + QStringLiteral("（") + failure.description() + QStringLiteral("）"));
    pauseThenVisit(index + 1);
}

void BatchCollection::skip(int index, const QString &why)
{
    m_failures.append(m_snapshot.at(index).name + QStringLiteral("（") + why + QStringLiteral("）"));
    visit(index + 1);
}

void BatchCollection::pauseThenVisit(int index)
{
    const DoubanModel::Pacing &pacing = m_model->pacing();
    // bounded(n + 1) gives 0 to n inclusive; with the default pacing that is 1500 + 0..1500, a
    // pause of 1.5 to 3 s.
    const int extra = pacing.pauseSpreadMs > 0 ? int(QRandomGenerator::system()->bounded(pacing.pauseSpreadMs + 1)) : 0;
    after(m_model, pacing.pauseMinMs + extra, [self = shared_from_this(), index] { self->visit(index); });
}

void BatchCollection::finish()
{
    DoubanModel *model = m_model;
    model->setProgressValue(1);
    QString summary = QStringLiteral("补采完成：成功 %1 位").arg(m_successes);
    if (!m_failures.isEmpty())
        summary += QStringLiteral("，%1 位没成功").arg(m_failures.size());
    if (!m_stopReason.isEmpty())
        summary += QStringLiteral("\n⏸ ") + m_stopReason;
    // Only the first six names are listed; with 9 failures the count says 9 and the list names 6.
    if (!m_failures.isEmpty())
        summary += QStringLiteral("\n没成功：") + m_failures.mid(0, 6).join(QStringLiteral("；"));
    if (!model->lastOutline().isEmpty())
        summary +=
            QStringLiteral("\n⚠ 有的影人页面读到了但没认出内容。点下面的“复制页面结构”，发给我，我对着真实页面改。");
    // Shown as Attention when the run stopped early or anyone failed, otherwise as Success.
    model->say(summary,
               !m_stopReason.isEmpty() || !m_failures.isEmpty() ? DoubanModel::Attention : DoubanModel::Success);
    model->setBatchRunning(false);
    model->setBatchText({});
    model->setBusy(false);
    // done runs last, after the flags are cleared, so it can start another run straight away.
    m_done();
}
