/*
 * Trims an interrupted run's outputs back to a point every rendition shares so the run can go on.
 * PrepareResume reads each rendition's playlist and counts the segments present on disk in order.
 * It keeps all but the last two of the smallest count, cuts every playlist to that count and
 * deletes the other .ts files. Any output it cannot use sends it to wipeOuts instead. The sprite
 * folder is removed on every path.
 */
#include "internal/transcode/resume.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "internal/platform/base/file_io.h"
#include "internal/transcode/playlist.h"
#include "internal/transcode/resume_join.h"

namespace tavo::transcode {
namespace {

namespace fs = std::filesystem;

// Counts from the start and stops at the first segment that is missing, empty or names a path with
// a slash, so segments after a gap are never counted.
int64_t completeSegments(const std::string& folder, const std::string& playlist) {
  int64_t n = 0;
  for (const auto& name : Segments(playlist)) {
    struct stat st {};
    if (name.find('/') != std::string::npos || ::stat((folder + "/" + name).c_str(), &st) != 0 ||
        st.st_size <= 0)
      break;
    ++n;
  }
  return n;
}

// The playlist without its end tag and with only the first `keep` segments.
std::string cut(const std::string& playlist, int64_t keep) {
  // A last line without a newline is still kept.
  std::vector<std::string_view> lines;
  std::string_view rest = playlist;
  while (!rest.empty()) {
    const auto nl = rest.find('\n');
    lines.push_back(rest.substr(0, nl));
    if (nl == std::string_view::npos) break;
    rest.remove_prefix(nl + 1);
  }
  std::string out;
  int64_t kept = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto line = lines[i];
    if (line.starts_with("#EXT-X-ENDLIST")) continue;
    if (line.starts_with("#EXTINF")) {
      if (kept >= keep) {
        // A dropped EXTINF takes the next line with it as its segment URI, so that line must
        // follow directly.
        ++i;  // the segment line that belongs to it
        continue;
      }
      ++kept;
    }
    out.append(line);
    out += '\n';
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out + "\n";
}

}  // namespace

void wipeOuts(const std::string& outDir, const std::vector<Output>& plan) {
  std::error_code ec;
  for (const auto& o : plan) fs::remove_all(outDir + "/" + o.Name, ec);
  fs::remove_all(outDir + "/thumbs", ec);
}

int64_t PrepareResume(const std::string& outDir, const std::vector<Output>& plan, std::string_view key,
                      std::vector<double>* starts) {
  auto restart = [&] {
    wipeOuts(outDir, plan);
    return int64_t{0};
  };
  // With no outputs there is nothing to keep.
  if (plan.empty()) return restart();
  std::vector<std::string> playlists;
  int64_t least = -1;
  for (const auto& o : plan) {
    // Copied and hevc outputs are never resumed.
    if (o.Copy || o.Codec == "hevc") return restart();
    auto text = readFile(outDir + "/" + o.Name + "/index.m3u8");
    if (!text) return restart();
    const int64_t n = completeSegments(outDir + "/" + o.Name, *text);
    least = least < 0 ? n : std::min(least, n);
    playlists.push_back(std::move(*text));
  }
  if (least < 3) return restart();
  // Five complete segments in the shortest rendition give keep = 3; fewer than three gave a
  // restart above.
  const int64_t keep = least - 2;  // the last two complete segments may be cut short
  if (starts) {
    // Read before the cut removes the segment that tells it.
    auto found = joinStarts(outDir, plan, key, keep);
    if (!found) return restart();
    *starts = std::move(*found);
  }
  for (std::size_t i = 0; i < plan.size(); ++i) {
    const std::string folder = outDir + "/" + plan[i].Name;
    const std::string text = cut(playlists[i], keep);
    (void)writeFile(folder + "/index.m3u8", text, 0644);
    const auto listed = Segments(text);
    const std::set<std::string> keepNames(listed.begin(), listed.end());
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
      const std::string name = entry.path().filename().string();
      // Any .ts file the cut playlist does not list goes, including segments beyond keep.
      if (entry.path().extension() == ".ts" && !keepNames.count(name)) fs::remove(entry.path(), ec);
    }
  }
  std::error_code ec;
  fs::remove_all(outDir + "/thumbs", ec);
  return keep;
}

}  // namespace tavo::transcode
