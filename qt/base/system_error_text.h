#pragma once

#include <QString>

class QProcess;

// The system's descriptions of failures in Chinese on the Qt side, from the one errno table the encoder
// and the installer use: glibc, and Qt with it, describe them in English whatever the locale.
namespace SystemErrorText {

// What errno `code` means.
QString errnoText(int code);

// Why `process` failed to start. Qt keeps the errno of the failed exec to itself and words it into
// errorString() with qt_error_string(), so the code is found again by that same wording; a failure
// without one keeps Qt's own text.
QString startFailure(const QProcess &process);

}  // namespace SystemErrorText
