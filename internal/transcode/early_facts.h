#pragma once

#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "internal/platform/base/context.h"
#include "internal/transcode/first_segment.h"
#include "internal/transcode/output.h"

namespace tavo::transcode {

// Describes each TS rendition's first segment as soon as the encode has written it, so the walk
// after the encode does not wait on ffprobe. What is learnt is handed out only for the file
// exactly as it lies at the end, so a segment read while ffmpeg still wrote it is described again.
class EarlyFacts {
 public:
  EarlyFacts(Context::Ptr ctx, std::string ffprobe, std::string outDir, std::string key, bool audio,
             const std::vector<Output>& plan);
  ~EarlyFacts();  // same as finish()
  EarlyFacts(const EarlyFacts&) = delete;
  EarlyFacts& operator=(const EarlyFacts&) = delete;

  // Stops watching and waits for the descriptions under way.
  void finish();
  // The facts of `rendition`'s first segment when they were taken of this very file.
  std::optional<SegmentFacts> take(const std::string& rendition, const FirstSegment& now) const;

 private:
  struct Taken {
    FirstSegment segment;
    SegmentFacts facts;
  };
  struct Rendition {
    std::string name, folder;
    std::future<Taken> described;  // valid from the moment the first segment is seen until finish()
    std::optional<Taken> result;
  };

  void loop(std::stop_token stop);
  // Starts a description for each newly listed first segment; the renditions still waiting.
  std::size_t scan();

  Context::Ptr ctx_;
  std::string ffprobe_, key_;
  bool audio_;
  std::vector<Rendition> renditions_;
  bool finished_ = false;
  std::mutex mu_;
  std::condition_variable_any wake_;
  std::jthread thread_;
};

}  // namespace tavo::transcode
