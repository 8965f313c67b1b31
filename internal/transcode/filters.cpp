/*
 * Asks each ffmpeg binary for its filter list once, caches the names per binary path behind a
 * mutex, and uses them to choose an HDR-to-SDR filter chain.
 */
#include "internal/transcode/filters.h"

#include <map>
#include <mutex>
#include <set>
#include <sstream>

#include "internal/platform/process/run.h"

namespace tavo::transcode {
namespace {

std::mutex& cacheLock() {
  static std::mutex mu;
  return mu;
}

std::map<std::string, std::set<std::string>>& cache() {
  static std::map<std::string, std::set<std::string>> filters;
  return filters;
}

std::set<std::string> listFilters(const std::string& ffmpeg) {
  process::Command cmd;
  cmd.program = ffmpeg;
  cmd.args = {"-hide_banner", "-filters"};
  auto outcome = process::run(nullptr, cmd);
  std::set<std::string> names;
  if (!outcome || !outcome->status.success()) return names;
  std::istringstream lines(outcome->output);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string first, second;
    // The second whitespace-separated word of each output line is kept as a filter name.
    if (fields >> first >> second) names.insert(second);
  }
  return names;
}

}  // namespace

bool HasFilter(const std::string& ffmpeg, const std::string& name) {
  // The lock is held across the ffmpeg run, so concurrent first queries for the same binary wait
  // rather than run it twice.
  std::lock_guard lock(cacheLock());
  auto it = cache().find(ffmpeg);
  // A listing that fails is cached as an empty set and is not retried for the life of the process.
  if (it == cache().end()) it = cache().emplace(ffmpeg, listFilters(ffmpeg)).first;
  return it->second.count(name) > 0;
}

std::pair<std::string, bool> hdrToSDR(const std::string& ffmpeg) {
  // With both filters present, the chain linearizes, converts to float, changes the primaries,
  // tone-maps with hable and returns to BT.709 limited range. Otherwise only the colour matrix is
  // converted, and false is returned.
  if (HasFilter(ffmpeg, "zscale") && HasFilter(ffmpeg, "tonemap"))
    return {
        "zscale=t=linear:npl=100,format=gbrpf32le,zscale=p=bt709,tonemap=tonemap=hable:desat=0,"
        "zscale=t=bt709:m=bt709:r=tv,format=yuv420p,"
        "setparams=color_primaries=bt709:color_trc=bt709:colorspace=bt709:range=tv",
        true};
  return {
      "scale=in_color_matrix=bt2020:out_color_matrix=bt709,format=yuv420p,"
      "setparams=color_primaries=bt709:color_trc=bt709:colorspace=bt709:range=tv",
      false};
}

}  // namespace tavo::transcode
