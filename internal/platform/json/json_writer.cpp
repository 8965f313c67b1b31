/*
 * Serializes a nlohmann tree to compact JSON text by recursive descent. append dispatches on each
 * node's type. Strings and keys go through appendQuoted for escaping and UTF-8 repair, and floats
 * go through appendDouble for the shortest round-trip digits. The first non-finite or unsupported
 * value stops the walk and becomes the error of the whole result. Both public encode overloads
 * share encodeTree, so the two tree kinds are written by the same code.
 */
#include "internal/platform/json/json_writer.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "internal/platform/base/hex.h"
#include "internal/platform/json/utf8.h"

namespace tavo::json {
namespace {

// ASCII is handled byte by byte and anything else sequence by sequence. A byte that starts no
// valid sequence is replaced on its own, and the walk resumes at the next byte, so "\xE4\xB8"
// yields two replacements.
void appendQuoted(std::string& out, std::string_view s) {
  out += '"';
  for (std::size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      switch (c) {
        case '"':
          out += "\\\"";
          break;
        case '\\':
          out += "\\\\";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        case '\t':
          out += "\\t";
          break;
        default:
          // Control characters and the HTML-significant ones, so a line is safe to embed anywhere.
          if (c < 0x20 || c == '<' || c == '>' || c == '&') {
            out += "\\u00";
            appendLowerHex(out, s.substr(i, 1));
          } else {
            out += static_cast<char>(c);
          }
      }
      ++i;
      continue;
    }
    std::size_t n = utf8SequenceLength(s, i);
    if (n == 0) {
      out += "\\ufffd";
      ++i;
      continue;
    }
    // U+2028 and U+2029 (E2 80 A8/A9) end lines in JavaScript.
    if (n == 3 && c == 0xE2 && s[i + 1] == '\x80' && (s[i + 2] == '\xA8' || s[i + 2] == '\xA9')) {
      out += s[i + 2] == '\xA8' ? "\\u2028" : "\\u2029";
    } else {
      out.append(s, i, n);
    }
    i += n;
  }
  out += '"';
}

// Shortest digits that read back to x, laid out as plain decimals unless the value is tiny or
// huge. The digits come from the scientific form: the fixed form of std::to_chars writes a
// large whole value with all its exact digits (123456789012345683968, not ...680000).
void appendDouble(std::string& out, double x) {
  char buf[64];
  // Scientific format with no precision gives the shortest digits that read back to x, for example
  // 0.1+0.2 gives "3.0000000000000004e-01"; 64 bytes hold any double this way.
  auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
  std::string_view sci(buf, static_cast<std::size_t>(r.ptr - buf));
  double a = std::fabs(x);
  // Zero is excluded here so it takes the plain path and prints "0" or "-0".
  if (a != 0 && (a < 1e-6 || a >= 1e21)) {
    // "1e-07" becomes "1e-7"; positive exponents here always have two digits.
    std::size_t n = sci.size();
    if (sci[n - 3] == '-' && sci[n - 2] == '0') {
      out.append(sci.substr(0, n - 2));
      out += sci[n - 1];
    } else {
      out.append(sci);
    }
    return;
  }
  if (sci.front() == '-') {
    out += '-';
    sci.remove_prefix(1);
  }
  // The mantissa digits without the point: "1.25e+02" gives "125". A one-digit mantissa such as
  // "1e+20" has no point, hence the e > 1 test.
  std::size_t e = sci.find('e');
  std::string digits(1, sci[0]);
  if (e > 1) digits.append(sci.substr(2, e - 2));
  int exp = 0;
  // Skips a leading '+', which from_chars does not accept, so "e+02" yields exp 2.
  std::from_chars(sci.data() + e + 1 + (sci[e + 1] == '+'), sci.data() + sci.size(), exp);
  // Value below 1: 1.5e-06 has exp -6, giving "0." plus five zeros plus "15", that is 0.0000015.
  if (exp < 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-exp - 1), '0');
    out += digits;
  } else if (static_cast<std::size_t>(exp) + 1 >= digits.size()) {
    out += digits;
    out.append(static_cast<std::size_t>(exp) + 1 - digits.size(), '0');
  } else {
    // The point falls inside the digits: 1.23456789125e+08 splits after exp+1 = 9 digits into
    // 123456789.125.
    out.append(digits, 0, static_cast<std::size_t>(exp) + 1);
    out += '.';
    out.append(digits, static_cast<std::size_t>(exp) + 1);
  }
}

template <class Json>
Error append(std::string& out, const Json& v) {
  using T = nlohmann::json::value_t;
  switch (v.type()) {
    case T::null:
      out += "null";
      return {};
    case T::boolean:
      out += v.template get_ref<const typename Json::boolean_t&>() ? "true" : "false";
      return {};
    case T::number_integer:
      out += std::to_string(v.template get_ref<const typename Json::number_integer_t&>());
      return {};
    case T::number_unsigned:
      out += std::to_string(v.template get_ref<const typename Json::number_unsigned_t&>());
      return {};
    case T::number_float: {
      double x = v.template get_ref<const typename Json::number_float_t&>();
      // The partial text already in out is dropped, because encodeTree returns only the error.
      if (!std::isfinite(x)) return Error("JSON 里不能写入非有限的数字（NaN 或无穷大）");
      appendDouble(out, x);
      return {};
    }
    case T::string:
      appendQuoted(out, v.template get_ref<const typename Json::string_t&>());
      return {};
    case T::array: {
      out += '[';
      bool first = true;
      for (const auto& e : v) {
        if (!first) out += ',';
        first = false;
        // The first error stops the walk and travels up unchanged to encodeTree.
        if (Error err = append(out, e)) return err;
      }
      out += ']';
      return {};
    }
    case T::object: {
      out += '{';
      bool first = true;
      // Iterates object_t directly, so keys come in the container's own order: sorted for json,
      // insertion order for ordered_json.
      for (const auto& [key, e] : v.template get_ref<const typename Json::object_t&>()) {
        if (!first) out += ',';
        first = false;
        appendQuoted(out, key);
        out += ':';
        if (Error err = append(out, e)) return err;
      }
      out += '}';
      return {};
    }
    default:
      // Reached for binary and discarded values.
      return Error("JSON 里不能写入这种值");
  }
}

template <class Json>
Result<std::string> encodeTree(const Json& value) {
  std::string out;
  if (Error err = append(out, value)) return err;
  return out;
}

}  // namespace

Result<std::string> encode(const nlohmann::json& value) {
  return encodeTree(value);
}
Result<std::string> encode(const nlohmann::ordered_json& value) {
  return encodeTree(value);
}

}  // namespace tavo::json
