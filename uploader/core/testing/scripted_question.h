#pragma once

#include "uploader/core/quit_question.h"

#include <QStringList>
#include <memory>

namespace tavo::test {

// Answers the quit question with a fixed button and remembers what it was asked: the message, the informative
// text and the buttons of each question in turn.
class ScriptedQuestion : public QuitQuestion
{
public:
    struct Log {
        int answer = 0;
        QStringList asked;
    };
    explicit ScriptedQuestion(std::shared_ptr<Log> log) : m_log(std::move(log)) {}
    int ask(const QString &message, const QString &informative, const QStringList &buttons) override
    {
        m_log->asked << message << informative << buttons;
        return m_log->answer;
    }

private:
    std::shared_ptr<Log> m_log;
};

}  // namespace tavo::test
