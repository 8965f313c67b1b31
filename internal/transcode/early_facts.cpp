#include "internal/transcode/early_facts.h"

#include <chrono>

#include "internal/platform/base/file_io.h"

namespace tavo::transcode {

EarlyFacts::EarlyFacts(Context::Ptr ctx, std::string ffprobe, std::string outDir, std::string key, bool audio,
                       const std::vector<Output>& plan)
    : ctx_(std::move(ctx)), ffprobe_(std::move(ffprobe)), key_(std::move(key)), audio_(audio) {
  for (const auto& o : plan)
    if (o.Codec != "hevc") {
      Rendition& r = renditions_.emplace_back();
      r.name = o.Name;
      r.folder = outDir + "/" + o.Name;
    }
  // What a resumed encode kept is there at once.
  if (scan() > 0) thread_ = std::jthread([this](std::stop_token stop) { loop(stop); });
}

EarlyFacts::~EarlyFacts() {
  finish();
}

void EarlyFacts::finish() {
  if (finished_) return;
  finished_ = true;
  thread_.request_stop();
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
  for (auto& r : renditions_)
    if (r.described.valid()) r.result = r.described.get();
}

std::optional<SegmentFacts> EarlyFacts::take(const std::string& rendition, const FirstSegment& now) const {
  for (const auto& r : renditions_)
    if (r.name == rendition && r.result && r.result->segment == now) return r.result->facts;
  return std::nullopt;
}

void EarlyFacts::loop(std::stop_token stop) {
  std::unique_lock lock(mu_);
  for (;;) {
    wake_.wait_for(lock, stop, std::chrono::milliseconds(250), [] { return false; });
    if (stop.stop_requested() || scan() == 0) return;
  }
}

std::size_t EarlyFacts::scan() {
  std::size_t pending = 0;
  for (auto& r : renditions_) {
    if (r.described.valid()) continue;
    auto playlist = readFile(r.folder + "/index.m3u8");
    auto seen = playlist ? firstSegmentOf(r.folder, *playlist) : std::nullopt;
    if (!seen) {
      ++pending;
      continue;
    }
    // A change to the file after this look makes it another file to take(): what is read
    // here can only be of the segment as seen, or be passed over.
    r.described = std::async(std::launch::async, [this, s = *seen] {
      return Taken{s, describeSegment(ctx_, ffprobe_, s, key_, audio_)};
    });
  }
  return pending;
}

}  // namespace tavo::transcode
