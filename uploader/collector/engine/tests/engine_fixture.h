#pragma once

#include "uploader/collector/engine/web_engine_browser.h"
#include "uploader/collector/model/douban_model.h"
#include "uploader/collector/model/douban_sites.h"
#include "uploader/collector/model/image_download.h"
#include "uploader/collector/testing/engine_environment.h"

#include <QApplication>
#include <QTest>

#include <memory>

namespace tavo::test {

// A model on the real engine and the image downloader routed to the fixture site.
inline std::unique_ptr<DoubanModel> engineModel()
{
    auto browser = std::make_unique<WebEngineBrowser>(&DoubanSites::isAllowed);
    browser->view()->resize(1000, 700);
    browser->view()->show();
    auto model = std::make_unique<DoubanModel>(std::move(browser),
                                               std::make_unique<ImageDownload>(EngineEnvironment::imageRoute()));
    model->setPacing({25000, 200, 0, 0, 0});
    return model;
}

// Opens url and waits for its load to end; false when it failed or took too long.
inline bool open(DoubanModel &model, const QString &url)
{
    std::optional<bool> ok;
    model.openAndWait(url, [&ok](bool value) { ok = value; });
    return QTest::qWaitFor([&ok] { return ok.has_value(); }, 30000) && *ok;
}

}  // namespace tavo::test
