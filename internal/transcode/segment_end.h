#pragma once

#include <string>
#include <string_view>

#include "internal/platform/base/context.h"

namespace tavo::transcode {

// What the last segment of a TS rendition says of the rendition's end. A playlist's durations
// come from the packets' nominal lengths, which a copied stream of several frame rates or a
// sound that outlasts the picture leaves far off: the time stamps are what plays.
struct SegmentEnd {
  double End = -1;          // seconds on the rendition's time line; -1 when unknown
  bool CutPicture = false;  // a picture in it stops short or does not decode whole
};

// Decrypts the last segment `playlist` lists in `folder` beside itself, reads where its time
// stamps end and, with `decode`, decodes its pictures; the clear copy is deleted.
SegmentEnd describeEnd(const Context::Ptr& ctx, const std::string& ffmpeg, const std::string& ffprobe,
                       const std::string& folder, std::string_view playlist, std::string_view key,
                       bool decode);

// Whether a decoder's error output tells of a picture cut short or corrupt. Other complaints (a
// reference missing at the start of an open group of pictures) are left out: a whole file must
// never read as cut.
bool showsCutPicture(std::string_view decoderOutput);

}  // namespace tavo::transcode
