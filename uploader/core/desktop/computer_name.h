#pragma once

#include <QString>

// The computer's name as the system shows it: the pretty host name, else the host name.
class ComputerName
{
public:
    // Empty when the system gives none.
    static QString get();
};
