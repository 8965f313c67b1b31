#pragma once

#include <cstdint>

#include "internal/app/device_records.h"
#include "internal/encoder/device/agent_core.h"
#include "internal/encoder/device/dir_watcher.h"
#include "internal/platform/base/context.h"

namespace tavo::encoder {

// The longest link-resolve reply read: it holds a link, a title and a few headers, which fit many
// times over; a longer reply fails the task unread.
inline constexpr std::int64_t kMaxResolveReplyBytes = std::int64_t{1} << 20;

// Runs one server task to its end through the job pipeline: obtains the input (a source file of
// the server, a link, or a file of the watched folder), fills the job's options and reports the
// outcome. Never fails: every end is a report and an "rtask" line.
void runTask(const Context::Ptr& ctx, AgentCore& core, const DirWatcher& dw, const app::DeviceTask& task);

// The job options of a task whose input is known.
JobOptions taskOptions(const AgentCore& core, const app::DeviceTask& task, const std::string& input);

}  // namespace tavo::encoder
