#pragma once

#include <QString>

// The computer's name as the system shows it: the pretty host name, else the host name.
namespace ComputerName {

// Empty when the system gives none.
QString get();

}  // namespace ComputerName
