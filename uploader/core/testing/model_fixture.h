/*
 * Builds application models for tests on the fake encoder, the stub account server, an in-memory
 * token store and a counting inhibitor. The token State is shared between the fixture and each
 * MemoryTokens, so a test can set the token before start() and read it, and the number of
 * removals, after the model owns the store.
 */
#pragma once

#include "uploader/core/app_model.h"
#include "uploader/core/testing/account_server.h"
#include "uploader/core/testing/queue_fixture.h"

#include <QSettings>
#include <QTest>

namespace tavo::test {

// Keeps the token in memory and counts deletions.
class MemoryTokens : public TokenStore
{
public:
    struct State {
        QString token;
        int removals = 0;
    };
    explicit MemoryTokens(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    QString read() override { return m_state->token; }
    void save(const QString &token) override { m_state->token = token; }
    // Clears the token and counts the call, so a test can check whether and how often deletion
    // happened.
    void remove() override
    {
        m_state->token.clear();
        ++m_state->removals;
    }

private:
    std::shared_ptr<State> m_state;
};

// The fake encoder, the account endpoints and an application model built on them.
class ModelFixture : public QueueFixture
{
public:
    // A model started with `token` saved and `server` as the saved address.
    std::unique_ptr<AppModel> start(const QString &token, const QString &server)
    {
        tokens->token = token;
        // A null server leaves the stored address as it is; an empty but non-null one is written.
        if (!server.isNull())
            QSettings().setValue(QStringLiteral("server"), server);
        return std::make_unique<AppModel>(std::make_unique<MemoryTokens>(tokens),
                                          std::make_unique<CountingInhibitor>(inhibitions));
    }
    // Uses ann's session token, which the account server accepts, and the stub's own address.
    std::unique_ptr<AppModel> restored() { return start(QStringLiteral("tok-ann"), http.base()); }

    std::optional<APIError> login(AppModel &model, const QString &user, const QString &password)
    {
        model.setUsername(user);
        bool done = false;
        std::optional<APIError> result;
        model.login(password, [&](const std::optional<APIError> &e) {
            done = true;
            result = e;
        });
        // Gives up after 20 seconds with error code 0 if the callback never runs.
        if (!QTest::qWaitFor([&] { return done; }, 20000))
            return APIError{0, QStringLiteral("登录没有回应")};
        return result;
    }

    AccountServer http;
    std::shared_ptr<MemoryTokens::State> tokens = std::make_shared<MemoryTokens::State>();
};

}  // namespace tavo::test
