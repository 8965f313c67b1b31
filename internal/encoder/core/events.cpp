/*
 * Builds each event the encoder reports as a JSON object. named starts one with the event key;
 * with adds one key to a copy and returns it, so calls nest; withSome adds a key only when its
 * optional holds a value. Event and key names come from the contract constants, and the object's
 * map orders keys by bytes, so the order of assignment never shows in the output.
 */
#include "internal/encoder/core/events.h"

#include <string>

#include "internal/app/contract/encoder_contract.h"

namespace tavo::encoder {
namespace {

namespace event = contract::event;
namespace key = contract::key;

Event named(std::string_view name) {
  Event e = Event::object();
  e[std::string(contract::kEventKey)] = name;
  return e;
}

// Takes e by value and returns it, so with(with(named(a), k1, v1), k2, v2) builds one event
// without a named temporary.
template <class T>
Event with(Event e, std::string_view k, const T& value) {
  e[std::string(k)] = value;
  return e;
}

Event withMsg(std::string_view name, std::string_view msg) {
  return with(named(name), key::kMsg, msg);
}

// An empty optional leaves the key absent rather than writing null.
template <class T>
void withSome(Event& e, std::string_view k, const std::optional<T>& value) {
  if (value) e[std::string(k)] = *value;
}

}  // namespace

Event logEvent(std::string_view msg) {
  return withMsg(event::kLog, msg);
}
Event warnEvent(std::string_view msg) {
  return withMsg(event::kWarn, msg);
}
Event errorEvent(std::string_view msg) {
  return withMsg(event::kError, msg);
}
Event stageEvent(std::string_view stage) {
  return with(named(event::kStage), key::kStage, stage);
}
Event titleEvent(std::string_view title) {
  return with(named(event::kTitle), key::kTitle, title);
}

Event progressEvent(std::string_view stage, double p) {
  return with(with(named(event::kProgress), key::kStage, stage), key::kP, p);
}

// The stage is always the download stage; with p and totalBytes unset, the event holds only the
// event name, stage, bytes and speed keys.
Event downloadProgressEvent(std::int64_t bytes, double speed, std::optional<double> p,
                            std::optional<std::int64_t> totalBytes) {
  Event e =
      with(with(with(named(event::kProgress), key::kStage, contract::stage::kDownload), key::kBytes, bytes),
           key::kSpeed, speed);
  withSome(e, key::kP, p);
  withSome(e, key::kTotalBytes, totalBytes);
  return e;
}

Event uploadProgressEvent(double p, std::int64_t done, std::int64_t total, std::int64_t bytes,
                          std::int64_t totalBytes) {
  // Starts from a plain progress event for the upload stage, then adds files done and total and
  // bytes sent and total.
  Event e = progressEvent(contract::stage::kUpload, p);
  e[std::string(key::kDone)] = done;
  e[std::string(key::kTotal)] = total;
  e[std::string(key::kBytes)] = bytes;
  e[std::string(key::kTotalBytes)] = totalBytes;
  return e;
}

Event resumeEvent(std::string_view phase, std::string_view vid) {
  return with(with(named(event::kResume), key::kPhase, phase), key::kVid, vid);
}

Event resumeTranscodeEvent(std::int64_t segments) {
  // Same event name as resumeEvent, but the phase is fixed to the transcode phase and segments
  // takes the place of the video id.
  return with(with(named(event::kResume), key::kPhase, contract::resume_phase::kTranscode), key::kSegments,
              segments);
}

Event duplicateEvent(std::string_view kind, std::string_view msg) {
  return with(withMsg(event::kDuplicate, msg), key::kKind, kind);
}

// Same shape as duplicateEvent, under the separate duplicate-stop event name.
Event duplicateStopEvent(std::string_view kind, std::string_view msg) {
  return with(withMsg(event::kDuplicateStop, msg), key::kKind, kind);
}

// renditions is stored as given; files, a size_t, becomes an unsigned JSON number.
Event encodedEvent(const nlohmann::json& renditions, std::size_t files, std::int64_t bytes, double duration) {
  Event e = named(event::kEncoded);
  e[std::string(key::kRenditions)] = renditions;
  e[std::string(key::kFiles)] = files;
  e[std::string(key::kBytes)] = bytes;
  e[std::string(key::kDuration)] = duration;
  return e;
}

Event registeredEvent(std::string_view vid) {
  return with(named(event::kRegistered), key::kVid, vid);
}
Event retryEvent(std::size_t missing) {
  return with(named(event::kRetry), key::kMissing, missing);
}
Event posterEvent() {
  // Always carries ok = true; there is no failing form.
  return with(named(event::kPoster), key::kOk, true);
}

Event doneEvent(std::string_view vid, std::string_view title) {
  return with(with(named(event::kDone), key::kVid, vid), key::kTitle, title);
}

Event cancelledEvent() {
  return named(event::kCancelled);
}
Event pausedEvent() {
  return named(event::kPaused);
}

Event probeEvent(double duration, std::int64_t width, std::int64_t height, std::string_view vcodec, bool hdr,
                 bool audio) {
  Event e = named(event::kProbe);
  e[std::string(key::kDuration)] = duration;
  e[std::string(key::kWidth)] = width;
  e[std::string(key::kHeight)] = height;
  e[std::string(key::kVcodec)] = vcodec;
  e[std::string(key::kHdr)] = hdr;
  e[std::string(key::kAudio)] = audio;
  return e;
}

Event watchingEvent(std::string_view folder) {
  return with(named(event::kWatching), key::kFolder, folder);
}

Event beatEvent(bool ok, std::string_view msg) {
  // Carries msg under its key together with the ok flag.
  return with(withMsg(event::kBeat, msg), key::kOk, ok);
}

Event disabledEvent(std::string_view msg) {
  return withMsg(event::kDisabled, msg);
}
Event expiredEvent(std::string_view msg) {
  return withMsg(event::kExpired, msg);
}

Event remoteTaskEvent(const app::DeviceTask& task, std::string_view state, const TaskLineFacts& facts,
                      std::int64_t at) {
  // Id, file, series and episode come from task, and the title comes from facts.title when set,
  // else task.Title. Every other fact key appears only when set, and at is written as given.
  Event e = named(event::kRemoteTask);
  e[std::string(key::kId)] = task.ID;
  e[std::string(key::kFile)] = task.File;
  e[std::string(key::kTitle)] = facts.title.value_or(task.Title);
  e[std::string(key::kSeries)] = task.Series;
  e[std::string(key::kEpisode)] = task.Episode;
  e[std::string(key::kState)] = state;
  e[std::string(key::kAt)] = at;
  withSome(e, key::kStage, facts.stage);
  withSome(e, key::kP, facts.p);
  withSome(e, key::kMsg, facts.msg);
  withSome(e, key::kSrcBytes, facts.srcBytes);
  withSome(e, key::kVid, facts.vid);
  withSome(e, key::kOutBytes, facts.outBytes);
  withSome(e, key::kDuration, facts.duration);
  return e;
}

}  // namespace tavo::encoder
