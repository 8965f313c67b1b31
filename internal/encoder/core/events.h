#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "internal/app/device_records.h"
#include "internal/encoder/core/emit.h"

namespace tavo::encoder {

// The events of `run`, `probe` and `watch`, one builder each, so the names a reader looks for are
// spelled once (in the contract with the applications).

Event logEvent(std::string_view msg);
Event warnEvent(std::string_view msg);
Event errorEvent(std::string_view msg);
Event stageEvent(std::string_view stage);
Event titleEvent(std::string_view title);

// A fraction `p` (0…1) of one stage.
Event progressEvent(std::string_view stage, double p);
// The download's bytes so far and bytes per second; `p` and the total when known.
Event downloadProgressEvent(std::int64_t bytes, double speed, std::optional<double> p = std::nullopt,
                            std::optional<std::int64_t> totalBytes = std::nullopt);
// The upload's fraction, files done of all, bytes sent of all.
Event uploadProgressEvent(double p, std::int64_t done, std::int64_t total, std::int64_t bytes,
                          std::int64_t totalBytes);

// A job resumed at `phase` of an earlier run, on the video `vid`.
Event resumeEvent(std::string_view phase, std::string_view vid);
// A transcode resumed with `segments` segments already made.
Event resumeTranscodeEvent(std::int64_t segments);

// The duplicate check said stop (during the job, and as `run`'s last line).
Event duplicateEvent(std::string_view kind, std::string_view msg);
Event duplicateStopEvent(std::string_view kind, std::string_view msg);

// The package made: one "<name> <w>x<h>" per rendition, its file count, bytes and seconds.
Event encodedEvent(const nlohmann::json& renditions, std::size_t files, std::int64_t bytes, double duration);
Event registeredEvent(std::string_view vid);
// The server is still missing `missing` files after an upload pass.
Event retryEvent(std::size_t missing);
Event posterEvent();
Event doneEvent(std::string_view vid, std::string_view title);
Event cancelledEvent();
Event pausedEvent();

// What `probe` reports of one file.
Event probeEvent(double duration, std::int64_t width, std::int64_t height, std::string_view vcodec, bool hdr,
                 bool audio);

// The device agent's lines.
Event watchingEvent(std::string_view folder);
Event beatEvent(bool ok, std::string_view msg);
Event disabledEvent(std::string_view msg);
Event expiredEvent(std::string_view msg);

// What one "rtask" line tells besides the task and its state; what is unset stays off the line.
// Callers name the fields they set ({.stage = …, .p = …}); the {} spare them a warning per field.
struct TaskLineFacts {
  std::optional<std::string> stage{};
  std::optional<double> p{};
  std::optional<std::string> msg{};
  std::optional<std::int64_t> srcBytes{};
  std::optional<std::string> vid{};
  // In place of the task's own title.
  std::optional<std::string> title{};
  std::optional<std::int64_t> outBytes{};
  std::optional<double> duration{};
};
// One server task of the device agent in `state`, written at `at` (Unix seconds).
Event remoteTaskEvent(const app::DeviceTask& task, std::string_view state, const TaskLineFacts& facts,
                      std::int64_t at);

}  // namespace tavo::encoder
