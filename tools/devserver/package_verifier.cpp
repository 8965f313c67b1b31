#include "tools/devserver/package_verifier.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include "internal/platform/base/ascii.h"
#include "internal/platform/base/file_io.h"
#include "internal/platform/process/output_tail.h"
#include "internal/platform/process/run.h"
#include "internal/transcode/local_input.h"
#include "tools/devserver/video_store.h"

namespace tavo::devserver {
namespace {

std::string keyBytes(const std::string& hex) {
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  if (hex.size() != 32) return {};
  std::string out;
  for (std::size_t i = 0; i < 32; i += 2) {
    int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
    if (hi < 0 || lo < 0) return {};
    out += static_cast<char>(hi * 16 + lo);
  }
  return out;
}

// Whether ffmpeg would read the file as a playlist when a playlist names it (a variant or a
// rendition of a master playlist): its first line is "#EXTM3U", a byte-order mark and blanks
// before it allowed.
bool readsAsPlaylist(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  char head[64] = {};
  in.read(head, sizeof head);
  std::string_view text(head, static_cast<std::size_t>(in.gcount()));
  if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  while (!text.empty() && isAsciiSpace(text.front())) text.remove_prefix(1);
  return text.starts_with("#EXTM3U");
}

// A media playlist without its end mark: ffmpeg would read it again and again, waiting for more.
bool livePlaylist(std::string_view text) {
  return text.find("#EXTINF") != std::string_view::npos &&
         text.find("#EXT-X-ENDLIST") == std::string_view::npos;
}

// Every playlist ffmpeg may open from the folder's own, and from those in turn: each must name
// only files beside it too, or an uploaded master playlist could lead through an uploaded inner
// one to any file. A playlist named again (itself, one naming it back, or one named twice) would
// make ffmpeg open playlists without end, and a live one would keep it waiting: both are refused.
// `playlist` has passed the rule already.
Error checkInnerPlaylists(const std::string& dir, const std::string& playlist) {
  if (livePlaylist(playlist)) return Error("播放列表没有结束标记（直播播放列表）");
  std::set<std::string> seen = {"index.m3u8"};
  std::vector<std::string> texts = {playlist};
  while (!texts.empty()) {
    const std::string text = std::move(texts.back());
    texts.pop_back();
    for (std::string_view ref : transcode::playlistReferences(text)) {
      const std::string name(ref);
      const std::filesystem::path file = std::filesystem::path(dir) / name;
      std::error_code ec;
      if (!std::filesystem::is_regular_file(std::filesystem::symlink_status(file, ec)) ||
          !readsAsPlaylist(file))
        continue;
      if (!seen.insert(name).second) return Error("播放列表又列出了已经列过的播放列表：" + name);
      auto inner = readFile(file.string());
      if (!inner) return Error(name + " 读不出来");
      if (Error outside = transcode::checkPackagePlaylist(*inner))
        return Error(name + " 里的" + outside.message());
      if (livePlaylist(*inner)) return Error(name + " 没有结束标记（直播播放列表）");
      texts.push_back(std::move(*inner));
    }
  }
  return {};
}

// The check's ffmpeg cannot take the machine, whatever the package makes it do: it is held to a
// memory limit and stopped after a time no package of the stand-in needs.
constexpr std::uint64_t kCheckMemory = std::uint64_t(4) << 30;
constexpr auto kCheckTime = std::chrono::minutes(10);

Result<process::Outcome> runCheck(process::Command cmd) {
  cmd.memoryLimit = kCheckMemory;
  return process::run(Context::withTimeout(Context::background(), kCheckTime), cmd);
}

}  // namespace

Error PackageVerifier::verify(const std::string& folder, const nlohmann::ordered_json& variants,
                              const std::string& keyHex) const {
  std::string key = keyBytes(keyHex);
  if (key.empty()) return Error("key_hex 不是 32 位十六进制");
  if (!variants.is_array() || variants.empty()) return Error("没有 variants");
  for (const auto& v : variants) {
    std::string name = v.value("name", "");
    std::string m3u8 = v.value("m3u8", "");
    if (name.find('/') != std::string::npos || !VideoStore::packagePath(name))
      return Error("rendition 名字不合法");
    if (m3u8.empty()) return Error(name + " 没有播放列表");
    // The playlist comes from the client: it may name only the files beside it.
    if (Error outside = transcode::checkPackagePlaylist(m3u8)) return Error(name + " 的" + outside.message());
    std::string dir = folder + "/" + name;
    if (writeFile(dir + "/index.m3u8", m3u8, 0644) || writeFile(dir + "/key", key, 0600))
      return Error(name + " 的文件夹写不进去（文件没有传到？）");
    if (Error outside = checkInnerPlaylists(dir, m3u8)) return Error(name + " 的" + outside.message());

    process::Command cmd;
    cmd.program = ffmpeg_;
    cmd.dir = dir;
    // Decodes every frame and keeps a decrypted copy, so a person can play what was checked.
    // Every decoded frame keeps its own time: at a rate the check guessed, two frames of a fast
    // part would share a tick and the null muxer's complaint would read as a decoding failure.
    cmd.args = {"-nostdin", "-v", "error", "-xerror"};
    const auto input = transcode::packageInput("index.m3u8");
    cmd.args.insert(cmd.args.end(), input.begin(), input.end());
    cmd.args.insert(cmd.args.end(), {"-map", "0", "-fps_mode", "passthrough", "-enc_time_base", "-1", "-f",
                                     "null", "-", "-map", "0", "-c", "copy", "-y", kCheckFile});
    cmd.mergeStderr = true;
    Result<process::Outcome> out = runCheck(std::move(cmd));
    if (!out) return Error::wrap(name + " 解码没能开始: ", out.error());
    if (!out->status.success() || !out->output.empty())
      return Error(name + " 解码失败（" + out->status.text() +
                   "）: " + process::outputTail(out->output, 400));
  }
  return {};
}

}  // namespace tavo::devserver
