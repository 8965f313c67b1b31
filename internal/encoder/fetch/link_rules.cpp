/*
 * Text rules for links and pages. They recognise http(s) links and direct-media links by their
 * path extension, and derive a download name from a link's last path element. They also pull a
 * page's first title, with its entities replaced, trimmed and cut to 80 characters.
 */
#include "internal/encoder/fetch/link_rules.h"

#include <re2/re2.h>

#include <algorithm>
#include <array>

#include "internal/app/unicode_text.h"
#include "internal/platform/base/ascii.h"

namespace tavo::encoder {
namespace {

// The last element of a slash-separated path, as path.Base names it.
std::string_view baseName(std::string_view p) {
  // Examples: "" gives ".", "a/b/" gives "b", "///" gives "/", "b" gives "b".
  if (p.empty()) return ".";
  while (p.size() > 1 && p.back() == '/') p.remove_suffix(1);
  if (p == "/") return "/";
  if (std::size_t slash = p.rfind('/'); slash != std::string_view::npos) p = p.substr(slash + 1);
  return p;
}

std::string_view withoutExtension(std::string_view name) {
  std::size_t dot = name.rfind('.');
  // A dot followed later by a slash is not an extension: "x.y/z" is kept whole, while "a/b.c"
  // gives "a/b".
  if (dot == std::string_view::npos || name.find('/', dot) != std::string_view::npos) return name;
  return name.substr(0, dot);
}

}  // namespace

bool IsURL(std::string_view text) {
  auto u = app::Url::parse(app::trimUnicodeSpace(text));
  return u.ok() && (u->scheme == "http" || u->scheme == "https") && !u->host.empty();
}

bool isDirectMediaURL(std::string_view text) {
  auto u = app::Url::parse(app::trimUnicodeSpace(text));
  if (!u.ok()) return false;
  std::string ext = pathExtension(u->path);
  // Playlists (.m3u8) and manifests (.mpd) count as direct media here, although
  // isDirectMediaExtension does not list them.
  return isDirectMediaExtension(ext) || ext == ".m3u8" || ext == ".mpd";
}

std::string pathExtension(std::string_view path) {
  std::size_t slash = path.rfind('/');
  std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  std::size_t dot = last.rfind('.');
  // Only the last element is looked at: "/a/B.MP4" gives ".mp4", "/a.b/c" gives "", and "/a/.x"
  // gives ".x".
  return dot == std::string_view::npos ? std::string() : toLowerAscii(last.substr(dot));
}

bool isDirectMediaExtension(std::string_view ext) {
  static constexpr std::array<std::string_view, 16> kSet{".mp4", ".mkv",  ".mov",  ".avi", ".flv",  ".ts",
                                                         ".m4v", ".webm", ".wmv",  ".mpg", ".mpeg", ".rmvb",
                                                         ".rm",  ".3gp",  ".m2ts", ".f4v"};
  // The comparison is exact, so the extension must be lower case with its dot, as pathExtension
  // returns it.
  return std::find(kSet.begin(), kSet.end(), ext) != kSet.end();
}

std::string nameFromURL(const app::Url& url) {
  // The raw path is split before decoding, so an escaped slash (%2F) stays inside the last
  // segment.
  auto decoded = app::Url::unescapePathSegment(baseName(url.rawPath));
  if (!decoded.ok()) return {};
  std::string name(withoutExtension(*decoded));
  std::string low = toLowerAscii(name);
  // Generic names are refused in any case: "Index.m3u8" and "master.mpd" give empty, as does the
  // "/" or "." that baseName returns for a root or empty path.
  if (name.empty() || name == "/" || name == "." || low == "index" || low == "playlist" || low == "master")
    return {};
  return name;
}

std::string pageTitle(std::string_view html) {
  // "i" ignores case and "s" lets the dot cross newlines; the lazy group stops at the first
  // closing tag.
  static const RE2 kTitle("(?is)<title[^>]*>(.*?)</title>");
  re2::StringPiece content;
  if (!RE2::PartialMatch(re2::StringPiece(html.data(), html.size()), kTitle, &content)) return {};
  std::string title(app::trimUnicodeSpace(htmlUnescape(std::string_view(content.data(), content.size()))));
  // Cut after 80 characters; a stray byte counts as one.
  std::size_t at = 0;
  // decodeUtf8 returns the bytes taken per character: 100 ASCII letters keep 80 bytes, and 100
  // three-byte characters keep 240.
  for (int n = 0; n < 80 && at < title.size(); ++n) {
    char32_t c;
    at += app::decodeUtf8(title, at, c);
  }
  title.resize(at);
  return title;
}

std::string htmlUnescape(std::string_view text) {
  static constexpr std::pair<std::string_view, std::string_view> kEntities[] = {
      {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&nbsp;", " "}};
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    bool replaced = false;
    if (text[i] == '&') {
      for (const auto& [from, to] : kEntities) {
        // substr clamps at the end of the text, so a lone "&" near the end is copied as is.
        if (text.substr(i, from.size()) == from) {
          out += to;
          i += from.size();
          replaced = true;
          break;
        }
      }
    }
    // The output is not scanned again: "&amp;lt;" becomes "&lt;", not "<".
    if (!replaced) out += text[i++];
  }
  return out;
}

}  // namespace tavo::encoder
