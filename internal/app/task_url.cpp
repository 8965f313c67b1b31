/*
 * Pulls http(s) links out of pasted text and checks one of them as a download link. ExtractURLs
 * normalises the text, splits it at Unicode white space and takes from each token the span from
 * the earliest scheme to the first ending character, minus trailing punctuation. CleanTaskURL
 * takes the first such link, or the whole text if there is none, then checks its size, characters,
 * scheme, credentials and host.
 */
#include "internal/app/task_url.h"

#include <algorithm>

#include "internal/app/ip_address.h"
#include "internal/app/public_address.h"
#include "internal/app/unicode_text.h"
#include "internal/app/url.h"
#include "internal/platform/base/ascii.h"

namespace tavo::app {
namespace {

constexpr std::size_t kMaxLinkBytes = 2000;

bool zeroWidth(char32_t c) {
  return c == 0x200B || c == 0x200C || c == 0x200D || c == 0x2060 || c == 0xFEFF;
}

// These characters end a link inside a token; they include the full-width comma, the curly quotes
// and the closing 】 used in the tests.
bool endsLink(char32_t c) {
  switch (c) {
    case 0xFF0C:
    case 0x3002:
    case 0xFF01:
    case 0xFF1F:
    case 0x3001:
    case 0xFF1B:
    case 0xFF1A:
    case 0xFF09:
    case 0x3011:
    case 0x300B:
    case 0x300D:
    case 0x300F:
    case 0x201C:
    case 0x201D:
    case 0x2018:
    case 0x2019:
    case '<':
    case '>':
    case '"':
      return true;
    default:
      return false;
  }
}

bool strippedAtEnd(char c) {
  return std::string_view(".,;:!?')]\"").find(c) != std::string_view::npos;
}

// The text with odd spaces made plain and zero-width characters dropped.
std::string normalise(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char32_t c;
    std::size_t n = decodeUtf8(text, i, c);
    if (c == 0xA0 || c == 0x3000) {
      out += ' ';
    } else if (zeroWidth(c)) {
    } else if (c == 0xFFFD && n == 1) {
      out += "\xEF\xBF\xBD";
    } else {
      out.append(text, i, n);
    }
    i += n;
  }
  return out;
}

// The link a token holds, or empty.
std::string_view linkIn(std::string_view token) {
  // npos is the largest size_t, so min picks whichever scheme occurs first and is npos only when
  // neither occurs.
  std::size_t at = std::min(findIgnoreAsciiCase(token, "http://"), findIgnoreAsciiCase(token, "https://"));
  if (at == std::string_view::npos) return {};
  std::string_view link = token.substr(at);
  for (std::size_t i = 0; i < link.size();) {
    char32_t c;
    std::size_t n = decodeUtf8(link, i, c);
    if (endsLink(c)) {
      link = link.substr(0, i);
      break;
    }
    i += n;
  }
  while (!link.empty() && strippedAtEnd(link.back())) link.remove_suffix(1);
  return link;
}

}  // namespace

std::vector<std::string> ExtractURLs(std::string_view text) {
  std::string s = normalise(text);
  std::vector<std::string> out;
  std::string_view all = s;
  std::size_t i = 0;
  while (i < all.size()) {
    // Skip white space, then take one token.
    char32_t c;
    std::size_t n = decodeUtf8(all, i, c);
    if (isUnicodeSpace(c)) {
      i += n;
      continue;
    }
    std::size_t start = i;
    while (i < all.size()) {
      n = decodeUtf8(all, i, c);
      if (isUnicodeSpace(c)) break;
      i += n;
    }
    std::string_view link = linkIn(all.substr(start, i - start));
    if (link.size() > 8 && std::find(out.begin(), out.end(), link) == out.end()) out.emplace_back(link);
  }
  return out;
}

Result<std::string> CleanTaskURL(std::string_view text) {
  std::vector<std::string> found = ExtractURLs(text);
  std::string link(trimUnicodeSpace(found.empty() ? text : std::string_view(found.front())));
  if (link.empty() || link.size() > kMaxLinkBytes) return Error("链接为空或太长");
  if (std::any_of(link.begin(), link.end(),
                  [](char c) { return static_cast<unsigned char>(c) <= 32 || c == 127; }))
    return Error("链接里不能有空格或换行");
  auto u = Url::parse(link);
  if (!u.ok() || (u->scheme != "http" && u->scheme != "https") || u->host.empty())
    return Error("只支持 http / https 链接");
  if (u->hasUser) return Error("链接里不能带账号密码");
  const std::string host = toLowerAscii(u->hostname());
  if (isLocalHostName(host)) return Error("不能下载内网地址的视频");
  // Host names are not resolved here; only strict numeric literals are tested, so "127.1" passes.
  if (auto ip = IpAddress::parse(host); ip && !IsPublicIP(*ip)) return Error("不能下载内网地址的视频");
  return link;
}

}  // namespace tavo::app
