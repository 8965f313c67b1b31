#pragma once

#include <cstdint>
#include <string>

#include "internal/platform/json/record.h"

namespace tavo::app {

// One rendition of a package as the server receives it.
struct Variant {
  std::string Name;
  std::string Codec;
  std::string Codecs;  // codec string for a master playlist; empty when unknown
  int64_t Width = 0;
  int64_t Height = 0;
  int64_t Bandwidth = 0;     // peak bit/s
  int64_t AvgBandwidth = 0;  // average bit/s
  int64_t Size = 0;          // bytes
  bool Copy = false;
  std::string M3U8;  // the playlist text

  template <class F>
  void fields(F& f) {
    f("name", Name);
    f("codec", Codec, json::kOmitEmpty);
    f("codecs", Codecs, json::kOmitEmpty);
    f("width", Width);
    f("height", Height);
    f("bandwidth", Bandwidth);
    f("avg_bandwidth", AvgBandwidth);
    f("size", Size);
    f("copy", Copy);
    f("m3u8", M3U8);
  }
};

}  // namespace tavo::app
