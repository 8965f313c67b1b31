#include "internal/platform/json/json_reader.h"

#include "internal/platform/json/utf8.h"

namespace tavo::json {
namespace {

int hex4(std::string_view s, std::size_t i) {
  if (i + 4 > s.size()) return -1;
  int v = 0;
  for (std::size_t k = i; k < i + 4; ++k) {
    char c = s[k];
    int d = c >= '0' && c <= '9'   ? c - '0'
            : c >= 'a' && c <= 'f' ? c - 'a' + 10
            : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                   : -1;
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}

bool isHigh(int u) {
  return u >= 0xD800 && u <= 0xDBFF;
}
bool isLow(int u) {
  return u >= 0xDC00 && u <= 0xDFFF;
}

// One pass over the text before the strict parser sees it: repairs what the parser would
// refuse but a lenient reader accepts, and stops nesting that would exhaust the stack of
// anything walking the tree recursively.
Result<std::string> prepare(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  bool inString = false;
  int depth = 0;
  for (std::size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x80) {
      i += appendUtf8Char(out, s, i);
      continue;
    }
    if (!inString) {
      if (c == '"') {
        inString = true;
      } else if (c == '[' || c == '{') {
        if (++depth > kMaxDepth) return Error("JSON 嵌套太深");
      } else if (c == ']' || c == '}') {
        --depth;
      }
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    if (c == '"') {
      inString = false;
      out += '"';
      ++i;
      continue;
    }
    if (c != '\\' || i + 1 >= s.size() || static_cast<unsigned char>(s[i + 1]) >= 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    int u = s[i + 1] == 'u' ? hex4(s, i + 2) : -1;
    if (u >= 0 && isHigh(u) && i + 8 <= s.size() && s[i + 6] == '\\' && s[i + 7] == 'u' &&
        isLow(hex4(s, i + 8))) {
      out.append(s, i, 12);
      i += 12;
    } else if (u >= 0 && (isHigh(u) || isLow(u))) {
      out += "\\ufffd";
      i += 6;
    } else {
      // Any other escape is copied whole, so an escaped quote never ends the string here.
      out.append(s, i, 2);
      i += 2;
    }
  }
  return out;
}

}  // namespace

template <class Json>
Result<Json> parse(std::string_view text, std::size_t maxBytes) {
  if (text.size() > maxBytes) return Error("JSON 太大，超过 " + std::to_string(maxBytes) + " 字节的上限");
  Result<std::string> prepared = prepare(text);
  if (!prepared) return prepared.error();
  try {
    return Json::parse(*prepared);
  } catch (const nlohmann::json::parse_error& e) {
    return Error("JSON 格式不对（第 " + std::to_string(e.byte) + " 个字节附近）");
  } catch (const nlohmann::json::out_of_range&) {
    return Error("JSON 里的数字超出范围");
  } catch (const nlohmann::json::exception&) {
    return Error("JSON 格式不对");
  }
}

template Result<nlohmann::json> parse(std::string_view, std::size_t);
template Result<nlohmann::ordered_json> parse(std::string_view, std::size_t);

}  // namespace tavo::json
