#pragma once

#include <QString>

// The one shell command run with administrator rights. Every path enters it only through shellQuote
// and after "--"; the caller passes absolute paths.
namespace PrivilegedCommand {
// The exit status when the destination's physical path is not destDir: nothing was touched.
inline constexpr int kDestinationMoved = 3;
// 'text' with every ' written as '\''.
QString shellQuote(const QString &text);
// destDir is a physical path (no link in it), which root confirms before anything is written. Copies
// source into destDir/stageName/payloadName, a staging folder it makes afresh and only root can
// write, without set-user-ID and set-group-ID bits; then writes the line "staged" and waits for the
// line "ok" on its standard input (the caller checks the copy meanwhile) before it replaces
// destDir/payloadName with it. Any other answer, or any failure, removes the staging folder and exits 1.
QString install(const QString &source, const QString &destDir, const QString &stageName, const QString &payloadName);
}  // namespace PrivilegedCommand
