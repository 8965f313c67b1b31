#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "internal/transcode/probe.h"

namespace tavo::transcode {

// The plan of the preview sprite sheets; its JSON form goes to the server.
struct Thumbs {
  double Interval = 0;  // one tile every this many seconds
  int64_t Width = 0;
  int64_t Height = 0;
  int64_t Cols = 10;
  int64_t Rows = 10;
  int64_t Count = 0;
  int64_t Sprites = 0;

  template <class F>
  void fields(F& f) {
    f("interval", Interval);
    f("w", Width);
    f("h", Height);
    f("cols", Cols);
    f("rows", Rows);
    f("count", Count);
    f("sprites", Sprites);
  }

  // The filter that turns the video of `source` into sheets: "fps=1/2,scale=160:90,tile=10x10",
  // and square pixels on the sheet when the source's are not (a picture reader ignores the
  // pixel shape a JPEG names).
  std::string filter(const Probe& source) const;
};

// Sheets of 10 × 10 tiles, at most about 300 tiles; none for a source shorter than 4 seconds.
std::optional<Thumbs> PlanThumbs(const Probe& probe);

}  // namespace tavo::transcode
