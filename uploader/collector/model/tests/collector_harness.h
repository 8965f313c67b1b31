#pragma once

#include "tools/devserver/fault_plan.h"
#include "uploader/collector/model/douban_model.h"
#include "uploader/collector/testing/fake_browser.h"
#include "uploader/collector/testing/meta_stand_in.h"
#include "uploader/core/api.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace tavo::test {

// Settings of this test program's own, emptied for each test: the model tests run side by side
// and would otherwise share one settings file.
inline void isolateSettings()
{
    static const QTemporaryDir folder;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, folder.path());
    QStandardPaths::setTestModeEnabled(true);
    QCoreApplication::setOrganizationName(QStringLiteral("tavo-collector-test"));
    QCoreApplication::setApplicationName(QStringLiteral("collector-test"));
    QSettings().clear();
}

// A model over a fake browser and fake images, with no pauses, posting to an in-process stand-in.
struct CollectorHarness {
    CollectorHarness()
    {
        auto browser = std::make_unique<FakeBrowser>();
        auto images = std::make_unique<FakeImages>();
        web = browser.get();
        pictures = images.get();
        model = std::make_unique<DoubanModel>(std::move(browser), std::move(images));
        model->setPacing({2000, 0, 0, 0, 0});
        // The start page's load lands before a test sets its own page.
        QTest::qWait(10);
    }

    // Runs one flow to its end.
    bool run(const std::function<void(std::function<void()>)> &flow)
    {
        bool ended = false;
        flow([&ended] { ended = true; });
        return QTest::qWaitFor([&ended] { return ended; }, 60000);
    }
    bool collect(bool force = false, const QString &session = MetaStandIn::kCollector)
    {
        return run([&](auto done) { model->collect(server.api(session), force, done); });
    }
    bool collectPerson(const QString &session = MetaStandIn::kCollector)
    {
        return run([&](auto done) { model->collectPerson(server.api(session), done); });
    }
    bool collectAllMissing(const QString &session = MetaStandIn::kCollector)
    {
        return run([&](auto done) { model->collectAllMissing(server.api(session), done); });
    }

    // Every call answered with result's JSON text.
    void answerWith(const QJsonObject &result)
    {
        web->answer = [result](const FakeBrowser::Call &, Browser::CallDone done) {
            done(QString::fromUtf8(QJsonDocument(result).toJson(QJsonDocument::Compact)), {});
        };
    }

    MetaStandIn server;
    FakeBrowser *web;
    FakeImages *pictures;
    std::unique_ptr<DoubanModel> model;
};

// The reply of the next request to path replaced by body (status 200).
inline void scriptReply(MetaStandIn &server, const std::string &path, const QString &body)
{
    tavo::devserver::Fault fault;
    fault.Path = path;
    fault.Action = "fail";
    fault.Status = 200;
    fault.Body = body.toStdString();
    server.state().faults.add(fault);
}

// Bytes that pass the stand-in's image check: a PNG signature and filler up to size.
inline QByteArray pngLike(qsizetype size, char fill = 'x')
{
    QByteArray bytes("\x89PNG\r\n\x1a\n", 8);
    bytes.append(QByteArray(std::max<qsizetype>(size - 8, 0), fill));
    return bytes;
}

inline QJsonObject person(const QString &id, const QString &name, const QString &photo = {}, bool failed = false)
{
    QJsonObject p{
        {QStringLiteral("douban_id"), id}, {QStringLiteral("name"), name}, {QStringLiteral("photo_url"), photo}};
    if (failed)
        p.insert(QStringLiteral("detail_failed"), true);
    return p;
}

}  // namespace tavo::test
