/*
 * Test helpers around a loopback HTTP server. MediaSite first answers with pages the test
 * registered, then with the generated test media under /clip.mp4, /hls/ and /dash/, and otherwise
 * with 404. It also records the Referer header for each path. redirectChain builds a handler for
 * redirect-limit tests, and playlistWithSegmentsAt rewrites the test HLS playlist so its segments
 * point to another base.
 */
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include "internal/encoder/fetch/testing/raw_http_server.h"
#include "internal/encoder/fetch/tests/fetch_fixture.h"

namespace tavo::test {

// The test playlist with its segments named by absolute links below `base`.
inline std::string playlistWithSegmentsAt(const std::string& base) {
  // Splits the playlist on '\n' and prefixes only lines that begin with "seg". Every line written
  // out ends in '\n', including a last line that had none.
  std::string playlist = readFile(Media::get().hlsDir / "index.m3u8"), out;
  for (std::size_t at = 0, next; at < playlist.size(); at = next + 1) {
    next = playlist.find('\n', at);
    std::string line = playlist.substr(at, next == std::string::npos ? std::string::npos : next - at);
    out += (line.starts_with("seg") ? base + line : line) + "\n";
    if (next == std::string::npos) break;
  }
  return out;
}

// Redirects /r/N to /r/N-1 until /r/0, which answers "done"; other paths redirect to `elsewhere`.
inline RawHttpServer::Handler redirectChain(const std::string& elsewhere) {
  // For example, /r/3 goes to /r/2, /r/1 and /r/0: three redirects before "done".
  return [elsewhere](const RawRequest& r, RawConn& c) {
    if (!r.target.starts_with("/r/"))
      return c.reply(302, "text/plain", "", "Location: " + elsewhere + "\r\n");
    int n = std::stoi(r.target.substr(3));
    if (n == 0) return c.reply(200, "text/plain", "done");
    c.reply(302, "text/plain", "moved", "Location: /r/" + std::to_string(n - 1) + "\r\n");
  };
}

// A loopback site with the test media and pages registered by the test; "@" in a page stands
// for the site's own "http://host:port".
class MediaSite {
 public:
  explicit MediaSite(const std::string& address = "127.0.0.1")
      : server_([this](const RawRequest& r, RawConn& c) { handle(r, c); }, address) {}

  void page(const std::string& path, const std::string& body,
            const std::string& type = "text/html; charset=utf-8") {
    std::lock_guard lock(mu_);
    // Registering a path again replaces its type and body.
    pages_[path] = {type, body};
  }
  std::string url(const std::string& path) const { return server_.url(path); }
  std::string origin() const { return server_.url(""); }
  // The Referer header of the last request for a path.
  std::string refererOf(const std::string& path) {
    std::lock_guard lock(mu_);
    return referers_[path];
  }
  int requests() const { return server_.requests(); }

 private:
  void handle(const RawRequest& r, RawConn& c) {
    std::string path = r.target.substr(0, r.target.find('?'));
    std::pair<std::string, std::string> found;
    {
      std::lock_guard lock(mu_);
      referers_[path] = r.header("referer");
      // The exact target, query included, is tried first, so "/x?v=1" can have a page of its own
      // before "/x" is used.
      auto it = pages_.find(r.target);
      if (it == pages_.end()) it = pages_.find(path);
      if (it != pages_.end()) found = it->second;
    }
    // An empty type means nothing was found, so a page registered with an empty type falls through
    // to the media paths.
    if (!found.first.empty()) {
      std::string body = found.second;
      // The search resumes past the inserted origin, so the new text is never scanned again.
      for (std::size_t at = body.find('@'); at != std::string::npos;
           at = body.find('@', at + origin().size()))
        body.replace(at, 1, origin());
      return c.reply(200, found.first, body);
    }
    const Media& m = Media::get();
    std::filesystem::path file;
    std::string type = "application/octet-stream";
    if (path == "/clip.mp4") {
      return c.reply(200, "video/mp4", m.mp4);
    } else if (path.starts_with("/hls/")) {
      // Dropping "/hls/" (5 characters) leaves the file name inside the HLS directory. A file that
      // does not exist gets 404 below.
      file = m.hlsDir / path.substr(5);
      type = path.ends_with(".m3u8") ? "application/vnd.apple.mpegurl" : "video/mp2t";
    } else if (path.starts_with("/dash/")) {
      file = m.dashDir / path.substr(6);
      type = path.ends_with(".mpd") ? "application/dash+xml" : "video/mp4";
    }
    if (!file.empty() && std::filesystem::exists(file)) return c.reply(200, type, readFile(file));
    c.reply(404, "text/plain", "not found");
  }

  // Guards pages_ and referers_, which page() and refererOf() on the test thread and handle() on
  // server requests all touch.
  std::mutex mu_;
  std::map<std::string, std::pair<std::string, std::string>> pages_;
  std::map<std::string, std::string> referers_;
  // Declared last, so the server is built after the maps its handler uses and destroyed before
  // them.
  RawHttpServer server_;
};

}  // namespace tavo::test
