#pragma once

#include <string>
#include <string_view>

#include "internal/app/device_records.h"
#include "internal/encoder/device/agent_core.h"
#include "internal/platform/base/context.h"
#include "internal/platform/base/result.h"

namespace tavo::encoder {

// A video id of the server: 12 characters, each a to z or 0 to 9.
bool validSourceID(std::string_view vid);
// The extension a source file is written with, from the task's ext ("" when unusable).
std::string sourceExtension(std::string_view ext);
// Where source files go: the work folder, else TMPDIR, else /tmp.
std::string sourceFolder(const JobOptions& base);

// Downloads the source file of a "source" task into the work folder, resuming with ranges over
// up to 8 attempts; the path of the finished file, whose modification time is the server's
// Last-Modified (a fixed time without one), the same on every download of the same source.
// A failed download leaves no file behind.
Result<std::string> fetchSource(const Context::Ptr& ctx, AgentCore& core, const app::DeviceTask& task);

}  // namespace tavo::encoder
