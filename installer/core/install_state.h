#pragma once

#include <QList>
#include <QString>

// Where an installation stands; a failure carries the message to show.
struct Phase {
    enum class Kind { Ready, Installing, Done, Failed };
    Kind kind = Kind::Ready;
    QString message;

    static Phase ready() { return {Kind::Ready, {}}; }
    static Phase installing() { return {Kind::Installing, {}}; }
    static Phase done() { return {Kind::Done, {}}; }
    static Phase failed(const QString &message) { return {Kind::Failed, message}; }
    bool operator==(const Phase &) const = default;
};

// The five steps of one installation, in the order they run.
enum class Step { Check = 0, Quit = 1, Copy = 2, Verify = 3, Finish = 4 };

QList<Step> allSteps();
QString stepTitle(Step step);
