#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// A program the bench starts on cores of its choosing, so that it neither takes the measured core nor spreads
// over the others; its output is kept for reading.
namespace PinnedChild {

// Started on the given cores and stopped with the bench, however the bench ends; nothing (and said on stderr)
// when it does not start within 10 s.
std::unique_ptr<QProcess> launch(const QString &program, const QStringList &args, const QProcessEnvironment &env,
                                 const std::vector<int> &cores);
// Asked to end, killed after 5 s; p is empty afterwards.
void end(std::unique_ptr<QProcess> &p);
// Why p is no longer running, with the last lines it wrote to stderr; empty while it runs.
QString endedWhy(QProcess &p);
// The rest of the first line of output from p that starts with prefix, within ms; empty when none comes.
QByteArray readLine(QProcess &p, const QByteArray &prefix, int ms);

}  // namespace PinnedChild
