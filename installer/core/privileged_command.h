#pragma once

#include "installer/core/tool_result.h"

#include <QString>
#include <functional>
#include <optional>

// The administrator handshake: the one shell command run with administrator rights, and the exchange
// with it. Every path enters the command only through shellQuote and after "--"; the caller passes
// absolute paths.
namespace PrivilegedCommand {
// The exit status when the destination's physical path is not destDir: nothing was touched. The command
// itself ends only with 0, 1 or this; 126 and 127 are pkexec's own.
inline constexpr int kDestinationMoved = 3;
// pkexec's exit when its dialog was dismissed.
inline constexpr int kDismissed = 126;
// pkexec's exit when it gave no rights: not allowed, no authentication agent, or an error of its own.
inline constexpr int kNotAuthorised = 127;
// 'text' with every ' written as '\''.
QString shellQuote(const QString &text);
// destDir is a physical path (no link in it). Root walks it from "/" one folder at a time, making only
// the folders that are missing, each inside the one before it once that one is confirmed to be where
// destDir says. Copies source into destDir/stageName/payloadName, a staging folder it makes afresh and
// only root can write, without set-user-ID and set-group-ID bits; then writes the line "staged" and
// waits for the line "ok" on its standard input (the caller checks the copy meanwhile) before it
// replaces destDir/payloadName with it, from inside the staging folder, so a folder on the way renamed
// meanwhile does not send it elsewhere. Any other answer, or any failure, removes the staging folder
// (from inside the destination, or from inside the staging folder itself) and exits 1; once root stands
// in a folder it cannot vouch for, it removes nothing.
QString install(const QString &source, const QString &destDir, const QString &stageName, const QString &payloadName);
// Runs command with /bin/sh through pkexec, with LC_ALL=C so its messages stay the ones we match; its
// standard error is collected in memory. When the command writes the line "staged", confirm() is
// asked and "ok" or "no" is the line written to its standard input, which is then closed; without
// that line confirm() is never asked. When pkexec cannot be started the status is -1 and the text is its
// path and why, in Chinese. Blocks the calling thread: call it away from the main thread.
ToolResult run(const QString &pkexec, const QString &command, const std::function<bool()> &confirm);
// What to tell the person when run() got no administrator rights (pkexec did not start, or ended with
// kNotAuthorised), in Chinese, with pkexec's own words only on a line of their own below; nothing when
// the command ran or the dialog was dismissed.
std::optional<QString> rightsNotGranted(const ToolResult &result);
}  // namespace PrivilegedCommand
