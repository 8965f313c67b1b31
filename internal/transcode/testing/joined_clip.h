#pragma once

#include <string>
#include <vector>

namespace tavo::test {

// Joins clips made alike but for the kind of their pictures into one file `out`, as a recording
// that changes its pictures part-way holds them: ffmpeg's concat reader copies every part's
// packets onto one time line. False when ffmpeg fails.
bool joinClips(const std::vector<std::string>& parts, const std::string& out);

}  // namespace tavo::test
