#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tavo::test {

// Pages with a DASH manifest as ffmpeg's dash muxer writes it for a clip with one video stream
// (id 0) and one audio stream (id 1), each stream an init part and one chunk
// ("init-stream0.m4s", "chunk-stream0-00001.m4s"): what yt-dlp downloads as two separate parts.

// The manifest with each stream's parts taken from below its own base address, so that a page can
// hand out a "part" of its own in place of the genuine one.
inline std::string manifestWithBases(std::string mpd, const std::string& videoBase,
                                     const std::string& audioBase) {
  for (const auto& [id, base] : {std::pair{"0", videoBase}, std::pair{"1", audioBase}}) {
    const std::size_t rep = mpd.find(std::string("<Representation id=\"") + id + "\"");
    if (rep != std::string::npos) mpd.insert(mpd.find('>', rep) + 1, "<BaseURL>" + base + "</BaseURL>");
  }
  return mpd;
}

// The files below `base` that make stream `id`'s part, as yt-dlp joins them, hold `text`.
inline std::vector<std::pair<std::string, std::string>> partFiles(const std::string& base,
                                                                  const std::string& id,
                                                                  const std::string& text) {
  return {{base + "init-stream" + id + ".m4s", text},
          {base + "chunk-stream" + id + "-00001.m4s", "#EXT-X-ENDLIST\n"}};
}

// A page that shows the manifest at `mpdPath` as its video.
inline std::string dashPageHtml(const std::string& title, const std::string& mpdPath) {
  return "<html><head><title>" + title + "</title></head><body><video controls><source src=\"" + mpdPath +
         "\" type=\"application/dash+xml\"></video></body></html>";
}

}  // namespace tavo::test
