/*
 * Starts the in-process dev server with the given accounts on top of ModelFixture, failing the
 * current test if the config check or the start reports a problem. It keeps the server's API base
 * URL for the model to use, and seen() counts the requests the server logged for a method and
 * path.
 */
#pragma once

#include "tools/devserver/dev_server.h"
#include "uploader/core/tests/model_fixture.h"

#include <QTest>
#include <memory>
#include <vector>

namespace tavo::test {

// The application model's fixture with the stand-in video server running in this process.
class StandInFixture : public ModelFixture
{
public:
    StandInFixture(std::vector<tavo::devserver::Account> accounts, bool verify)
    {
        tavo::devserver::DevConfig config;
        config.Accounts = std::move(accounts);
        config.Verify = verify;
        // Both the config check and start return a value that tests false when there is no
        // problem.
        QVERIFY(!tavo::devserver::checkDevConfig(config));
        server = std::make_unique<tavo::devserver::DevServer>(std::move(config));
        QVERIFY(!server->start());
        base = QString::fromStdString(server->apiURL());
    }
    // Reads the server's log, so it counts only requests that have already arrived.
    int seen(const char *method, const char *path) const { return server->state().log.count(method, path); }

    std::unique_ptr<tavo::devserver::DevServer> server;
    QString base;
};

}  // namespace tavo::test
