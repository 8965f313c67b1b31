#include "internal/encoder/core/events.h"

#include <string>

#include "internal/app/encoder_contract.h"

namespace tavo::encoder {
namespace {

namespace event = contract::event;
namespace key = contract::key;

Event named(std::string_view name) {
  Event e = Event::object();
  e[std::string(contract::kEventKey)] = name;
  return e;
}

template <class T>
Event with(Event e, std::string_view k, const T& value) {
  e[std::string(k)] = value;
  return e;
}

Event withMsg(std::string_view name, std::string_view msg) {
  return with(named(name), key::kMsg, msg);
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

Event downloadProgressEvent(std::int64_t bytes, double speed, std::optional<double> p,
                            std::optional<std::int64_t> totalBytes) {
  Event e =
      with(with(with(named(event::kProgress), key::kStage, contract::stage::kDownload), key::kBytes, bytes),
           key::kSpeed, speed);
  if (p) e[std::string(key::kP)] = *p;
  if (totalBytes) e[std::string(key::kTotalBytes)] = *totalBytes;
  return e;
}

Event uploadProgressEvent(double p, std::int64_t done, std::int64_t total, std::int64_t bytes,
                          std::int64_t totalBytes) {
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
  return with(with(named(event::kResume), key::kPhase, contract::stage::kTranscode), key::kSegments,
              segments);
}

Event duplicateEvent(std::string_view kind, std::string_view msg) {
  return with(withMsg(event::kDuplicate, msg), key::kKind, kind);
}

Event duplicateStopEvent(std::string_view kind, std::string_view msg) {
  return with(withMsg(event::kDuplicateStop, msg), key::kKind, kind);
}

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
  return with(withMsg(event::kBeat, msg), key::kOk, ok);
}

Event disabledEvent(std::string_view msg) {
  return withMsg(event::kDisabled, msg);
}
Event expiredEvent(std::string_view msg) {
  return withMsg(event::kExpired, msg);
}

}  // namespace tavo::encoder
