#pragma once

#include <QString>

// Keeps the computer from idle sleep while jobs run; begin and end come in pairs.
class SleepInhibitor
{
public:
    virtual ~SleepInhibitor() = default;
    virtual void begin(const QString &reason) = 0;
    virtual void end() = 0;
};
