/*
 * Takes a link apart into scheme, opaque text, host, path, query and fragment, checking characters
 * and percent escapes on the way. parse cuts the fragment at the first "#", then the scheme via
 * splitScheme, then the query at the first "?". It then either keeps the remainder as opaque text
 * or reads a "//" authority whose host goes through parseHost, and sends path and fragment through
 * unescape. hostname and port split the stored host again at its last ":".
 */
#include "internal/app/url.h"

#include <algorithm>
#include <cctype>

#include "internal/platform/base/ascii.h"

namespace tavo::app {
namespace {

// Only kHost and kZone limit which characters may appear; the other modes check escape syntax
// alone.
enum class Mode { kPath, kHost, kZone, kUserPassword, kFragment };

bool isHex(char c) {
  return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

int unhex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return c - 'A' + 10;
}

bool isAlnum(unsigned char c) {
  return std::isalnum(c) != 0 && c < 0x80;
}

// Whether a character has to be escaped to stand in a host (the only mode where that is checked).
bool mustEscapeInHost(unsigned char c) {
  if (isAlnum(c)) return false;
  switch (c) {
    case '!':
    case '$':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case ';':
    case '=':
    case ':':
    case '[':
    case ']':
    case '<':
    case '>':
    case '"':
    case '-':
    case '_':
    case '.':
    case '~':
      return false;
    default:
      return true;
  }
}

Error badEscape() {
  return Error("链接里的百分号转义不对");
}
Error badHost() {
  return Error("链接的主机名不对");
}

// Checks the whole string first and decodes only after, so the decoding loop can read the two
// digits after each "%" unchecked, and a failure returns no partial text.
Result<std::string> unescape(std::string_view s, Mode mode) {
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = s[i];
    if (c == '%') {
      // "%4" at the end fails because i + 2 equals s.size().
      if (i + 2 >= s.size() || !isHex(s[i + 1]) || !isHex(s[i + 2])) return badEscape();
      // Only bytes of non-ASCII names may be escaped in a host; "%25" is the zone's "%".
      if (mode == Mode::kHost && unhex(s[i + 1]) < 8 && s.substr(i, 3) != "%25") return badEscape();
      // A zone escape may decode to a space or to a character a host allows raw; any other byte,
      // including every one above 0x7F, is refused.
      if (mode == Mode::kZone) {
        unsigned char v = static_cast<unsigned char>(unhex(s[i + 1]) << 4 | unhex(s[i + 2]));
        if (s.substr(i, 3) != "%25" && v != ' ' && mustEscapeInHost(v)) return badEscape();
      }
      i += 3;
      continue;
    }
    // Raw bytes above 0x7F pass in a host or zone, so a UTF-8 host name may be written unescaped.
    if ((mode == Mode::kHost || mode == Mode::kZone) && c < 0x80 && mustEscapeInHost(c)) return badHost();
    ++i;
  }
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%') {
      out += static_cast<char>(unhex(s[i + 1]) << 4 | unhex(s[i + 2]));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// ":" followed by digits only (possibly none), or nothing.
bool validOptionalPort(std::string_view port) {
  if (port.empty()) return true;
  if (port[0] != ':') return false;
  return std::all_of(port.begin() + 1, port.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool validUserinfo(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char ch) {
    unsigned char c = ch;
    if (isAlnum(c)) return true;
    return std::string_view("-._:~!$&'()*+,;=%@").find(ch) != std::string_view::npos;
  });
}

// For "[fe80::1%25eth0]", the pieces "[fe80::1" and "]" are unescaped as host and "%25eth0" as
// zone, giving "[fe80::1%eth0]"; any other host is unescaped whole as host.
Result<std::string> parseHost(std::string_view host) {
  if (!host.empty() && host[0] == '[') {
    std::size_t close = host.rfind(']');
    if (close == std::string_view::npos) return badHost();
    if (!validOptionalPort(host.substr(close + 1))) return Error("链接的端口不对");
    std::size_t zone = host.substr(0, close).find("%25");
    if (zone != std::string_view::npos) {
      auto a = unescape(host.substr(0, zone), Mode::kHost);
      auto b = unescape(host.substr(zone, close - zone), Mode::kZone);
      auto c = unescape(host.substr(close), Mode::kHost);
      if (!a.ok()) return a.error();
      if (!b.ok()) return b.error();
      if (!c.ok()) return c.error();
      return *a + *b + *c;
    }
  } else if (std::size_t colon = host.rfind(':'); colon != std::string_view::npos) {
    if (!validOptionalPort(host.substr(colon))) return Error("链接的端口不对");
  }
  return unescape(host, Mode::kHost);
}

// The scheme and the rest; no scheme when a character before the first ":" cannot be in one.
Result<std::pair<std::string, std::string_view>> splitScheme(std::string_view raw) {
  for (std::size_t i = 0; i < raw.size(); ++i) {
    unsigned char c = raw[i];
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) continue;
    if ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.') {
      // Digits, "+", "-" and "." cannot start a scheme, so "1a:b" gets none, and parse later
      // refuses the colon in its first segment.
      if (i == 0) break;
      continue;
    }
    if (c == ':') {
      if (i == 0) return Error("链接缺少协议名");
      return std::pair{toLowerAscii(raw.substr(0, i)), raw.substr(i + 1)};
    }
    break;
  }
  return std::pair{std::string(), raw};
}

}  // namespace

Result<Url> Url::parse(std::string_view text) {
  // Control bytes and DEL are refused before any splitting.
  if (std::any_of(text.begin(), text.end(),
                  [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; }))
    return Error("链接里有控制字符");
  Url u;
  std::string_view rest = text;
  std::string_view frag;
  bool hasFrag = false;
  if (std::size_t hash = rest.find('#'); hash != std::string_view::npos) {
    frag = rest.substr(hash + 1);
    rest = rest.substr(0, hash);
    hasFrag = true;
  }
  auto scheme = splitScheme(rest);
  if (!scheme.ok()) return scheme.error();
  u.scheme = scheme->first;
  rest = scheme->second;

  if (rest.size() >= 1 && rest.back() == '?' && std::count(rest.begin(), rest.end(), '?') == 1) {
    rest.remove_suffix(1);
  } else if (std::size_t q = rest.find('?'); q != std::string_view::npos) {
    u.rawQuery = std::string(rest.substr(q + 1));
    rest = rest.substr(0, q);
  }

  bool opaque = false;
  if (!rest.starts_with('/')) {
    if (!u.scheme.empty()) {
      u.opaque = std::string(rest);
      opaque = true;
    } else if (rest.substr(0, rest.find('/')).find(':') != std::string_view::npos) {
      return Error("链接的第一段路径里不能有冒号");
    }
  }
  if (!opaque) {
    if ((!u.scheme.empty() || !rest.starts_with("///")) && rest.starts_with("//")) {
      std::string_view authority = rest.substr(2);
      rest = {};
      if (std::size_t slash = authority.find('/'); slash != std::string_view::npos) {
        rest = authority.substr(slash);
        authority = authority.substr(0, slash);
      }
      std::size_t at = authority.rfind('@');
      auto host = parseHost(at == std::string_view::npos ? authority : authority.substr(at + 1));
      if (!host.ok()) return host.error();
      u.host = std::move(*host);
      if (at != std::string_view::npos) {
        std::string_view info = authority.substr(0, at);
        if (!validUserinfo(info)) return Error("链接里的账号信息不对");
        if (!unescape(info, Mode::kUserPassword).ok()) return badEscape();
        u.hasUser = true;
      }
    }
    auto path = unescape(rest, Mode::kPath);
    if (!path.ok()) return path.error();
    u.path = std::move(*path);
    u.rawPath = std::string(rest);
  }
  if (hasFrag) {
    auto f = unescape(frag, Mode::kFragment);
    if (!f.ok()) return f.error();
    u.fragment = std::move(*f);
  }
  return u;
}

// "[::1]:8443" loses ":8443" and then its brackets, giving "::1". In "[fe80::1%eth0]" the text
// after the last ":" is not all digits, so only the brackets go.
std::string Url::hostname() const {
  std::string_view h = host;
  if (std::size_t colon = h.rfind(':'); colon != std::string_view::npos && validOptionalPort(h.substr(colon)))
    h = h.substr(0, colon);
  if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  return std::string(h);
}

// Empty both when the host has no port and when it ends in a bare ":".
std::string Url::port() const {
  std::string_view h = host;
  std::size_t colon = h.rfind(':');
  if (colon != std::string_view::npos && validOptionalPort(h.substr(colon)))
    return std::string(h.substr(colon + 1));
  return {};
}

Result<std::string> Url::unescapePathSegment(std::string_view s) {
  return unescape(s, Mode::kPath);
}

}  // namespace tavo::app
