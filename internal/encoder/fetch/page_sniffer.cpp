/*
 * Finds a video address written in page text. Script-escaped slashes and ampersands are undone
 * first, then HTML entities. It collects absolute or protocol-relative links and quoted root paths
 * that end in a video extension, with an optional query. Candidates are resolved against the page
 * link, and the first one naming m3u8 wins.
 */
#include "internal/encoder/fetch/page_sniffer.h"

#include <re2/re2.h>

#include <algorithm>
#include <vector>

#include "internal/app/url.h"
#include "internal/encoder/fetch/link_rules.h"
#include "internal/platform/base/ascii.h"
#include "internal/platform/http/location.h"

namespace tavo::encoder {
namespace {

// The cap applies to each pattern separately, so at most 400 candidates are gathered.
constexpr int kMaxCandidates = 200;

// Built by appending rather than with std::string::replace, which GCC 12 misreads as an
// overlapping copy (-Wrestrict) once inlined here.
std::string replaceAll(std::string_view s, std::string_view from, std::string_view to) {
  // An empty `from` would match at every position without advancing, so the text is returned
  // unchanged.
  if (from.empty()) return std::string(s);
  std::string out;
  out.reserve(s.size());
  for (std::size_t at = s.find(from); at != std::string_view::npos; at = s.find(from)) {
    out.append(s.substr(0, at)).append(to);
    // The search resumes after the replaced text, so replacements are never rescanned.
    s.remove_prefix(at + from.size());
  }
  return out.append(s);
}

// Script-escaped slashes and ampersands written plainly, in one pass.
std::string unescapeScript(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    std::string_view rest = s.substr(i);
    if (rest.starts_with("\\u002F") || rest.starts_with("\\u002f")) {
      out += '/';
      i += 6;
    } else if (rest.starts_with("\\u0026")) {
      out += '&';
      i += 6;
    } else {
      out += s[i++];
    }
  }
  return out;
}

void collect(const std::string& text, const RE2& re, std::vector<std::string>& out) {
  re2::StringPiece input(text);
  std::string match;
  // FindAndConsume moves `input` past each match and stores the first group, so successive calls
  // walk the text from left to right.
  for (int n = 0; n < kMaxCandidates && RE2::FindAndConsume(&input, re, &match); ++n) out.push_back(match);
}

}  // namespace

std::string sniff(std::string_view page, const std::string& pageUrl) {
  static const RE2 kAbsolute(
      R"re((?i)((?:https?:)?//[^\s"'<>()\\]+?\.(?:m3u8|mp4|flv|mkv|webm)(?:\?[^\s"'<>\\]*)?))re");
  static const RE2 kQuotedPath(
      R"re((?i)["'](/[^\s"'<>()\\]+?\.(?:m3u8|mp4|flv|mkv|webm)(?:\?[^\s"'<>\\]*)?)["'])re");

  std::string text = htmlUnescape(unescapeScript(replaceAll(page, "\\/", "/")));
  std::vector<std::string> candidates;
  // Absolute candidates come first, so among equal kinds an absolute link beats a quoted path.
  collect(text, kAbsolute, candidates);
  collect(text, kQuotedPath, candidates);

  std::string firstValid;
  for (std::string c : candidates) {
    while (!c.empty() && (c.back() == '\\' || c.back() == ',' || c.back() == ';')) c.pop_back();
    if (!app::Url::parse(c).ok()) continue;
    auto resolved = http::resolveLocation(pageUrl, c);
    if (!resolved.ok() || !IsURL(*resolved)) continue;
    // ".m3u8" may appear anywhere in the resolved link, query included, in any case.
    if (findIgnoreAsciiCase(*resolved, ".m3u8") != std::string_view::npos) return *resolved;
    if (firstValid.empty()) firstValid = *resolved;
  }
  return firstValid;
}

}  // namespace tavo::encoder
