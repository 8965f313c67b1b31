/*
 * Renders libcurl's English error text in Chinese by matching it against a table of shapes with
 * "{}" holes. match walks a shape one literal at a time and captures the text between literals as
 * parts. fill writes the Chinese template and puts part N wherever "{N}" appears.
 * curlWordsInChinese tries the shapes in table order and fills the first one that matches.
 */
#include "internal/platform/http/detail/curl_words.h"

#include <array>
#include <optional>
#include <vector>

namespace tavo::http::detail {
namespace {

struct Shape {
  std::string_view english;  // "{}" takes the text up to the next literal part, or to the end
  std::string_view chinese;  // "{0}", "{1}"… put the taken parts back
};

// Longer, more precise shapes first: the first that matches wins.
constexpr std::array kShapes{
    Shape{"Failed to connect to {} port {} after {} ms: Couldn't connect to server", "{0} 端口 {1} 连不上"},
    Shape{"Failed to connect to {} port {} after {} ms: Connection refused", "{0} 端口 {1} 拒绝连接"},
    Shape{"Failed to connect to {} port {} after {} ms: No route to host", "没有通往 {0} 的路由（端口 {1}）"},
    Shape{"Failed to connect to {} port {} after {} ms: Network is unreachable",
          "网络不通，到不了 {0}（端口 {1}）"},
    Shape{"Failed to connect to {} port {} after {} ms: {}", "{0} 端口 {1} 连不上（{3}）"},
    Shape{"Could not resolve host: {}", "找不到主机 {0}"},
    Shape{"Could not resolve proxy: {}", "找不到代理服务器 {0}"},
    Shape{"Operation timed out after {} milliseconds with {} out of {} bytes received",
          "{0} 毫秒内没有完成，收到 {1} / {2} 字节"},
    Shape{"Operation timed out after {} milliseconds with {} bytes received",
          "{0} 毫秒内没有完成，收到 {1} 字节"},
    Shape{"Connection timed out after {} milliseconds", "{0} 毫秒内没有连上"},
    Shape{"Resolving timed out after {} milliseconds", "{0} 毫秒内没有查到地址"},
    Shape{"Empty reply from server", "服务器什么也没有回"},
    Shape{"transfer closed with {} bytes remaining to read", "连接提前关闭，还差 {0} 字节"},
    Shape{"transfer closed with outstanding read data remaining", "连接提前关闭，数据没有收完"},
    Shape{"Recv failure: Connection reset by peer", "接收时连接被对方重置"},
    Shape{"Recv failure: {}", "接收数据失败（{0}）"},
    Shape{"Send failure: Broken pipe", "发送时连接已断开"},
    Shape{"Send failure: Connection reset by peer", "发送时连接被对方重置"},
    Shape{"Send failure: {}", "发送数据失败（{0}）"},
    Shape{"Maximum ({}) redirects followed", "跳转超过 {0} 次"},
    Shape{"SSL certificate problem: {}", "证书有问题（{0}）"},
    Shape{"SSL: no alternative certificate subject name matches target host name '{}'",
          "证书上的名字不是 {0}"},
    Shape{"OpenSSL SSL_connect: {} in connection to {}", "与 {1} 的安全握手失败（{0}）"},
    // curl_easy_strerror's words, used when the buffer is empty: the kind's own text already says them.
    Shape{"Couldn't connect to server", ""},
    Shape{"Couldn't resolve host name", ""},
    Shape{"Timeout was reached", ""},
    Shape{"Maximum file size exceeded", ""},
};

// The parts "{}" stands for, when text has the shape.
std::optional<std::vector<std::string_view>> match(std::string_view text, std::string_view shape) {
  // Every literal must match where the text currently stands, and the last literal must end the
  // text exactly.
  std::vector<std::string_view> parts;
  while (true) {
    // npos means the rest of the shape is a single literal, and substr(0, npos) then takes all of
    // it.
    const size_t hole = shape.find("{}");
    const std::string_view literal = shape.substr(0, hole);
    if (!text.starts_with(literal)) return std::nullopt;
    text.remove_prefix(literal.size());
    if (hole == std::string_view::npos) {
      // Trailing text after the final literal rejects the shape, so "Recv failure: Connection
      // reset by peer" does not also match a shorter shape.
      if (!text.empty()) return std::nullopt;
      return parts;
    }
    shape.remove_prefix(hole + 2);
    // The literal after this hole decides where the hole ends; when the hole is last in the shape,
    // it takes the rest of the text.
    const std::string_view next = shape.substr(0, shape.find("{}"));
    // The first occurrence of the next literal ends the part. Example: "Failed to connect to a
    // port 443 after 12 ms: Connection refused" gives parts "a", "443" and "12" against the second
    // shape.
    const size_t end = next.empty() ? text.size() : text.find(next);
    // An empty part rejects the shape, so each hole takes at least one character.
    if (end == std::string_view::npos || end == 0) return std::nullopt;
    parts.push_back(text.substr(0, end));
    text.remove_prefix(end);
  }
}

// Scans byte by byte; the UTF-8 bytes of the Chinese text never equal '{' or '}', so they pass
// through whole.
std::string fill(std::string_view chinese, const std::vector<std::string_view>& parts) {
  std::string out;
  for (size_t i = 0; i < chinese.size(); ++i) {
    // A placeholder is exactly three bytes, '{' digit '}', so only parts 0 to 9 can be referenced.
    if (chinese[i] == '{' && i + 2 < chinese.size() && chinese[i + 2] == '}') {
      const size_t n = size_t(chinese[i + 1] - '0');
      // An index with no matching part writes nothing; the three bytes of the placeholder are
      // skipped either way.
      if (n < parts.size()) out += parts[n];
      i += 2;
      continue;
    }
    out += chinese[i];
  }
  return out;
}

}  // namespace

// Trailing newlines and spaces are cut first, because match requires the final literal to end the
// text exactly.
std::string curlWordsInChinese(std::string_view text) {
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.remove_suffix(1);
  // A shape with empty Chinese yields "", and curlError then adds nothing to its message; empty
  // input matches no shape and comes back empty.
  for (const Shape& shape : kShapes)
    if (auto parts = match(text, shape.english)) return fill(shape.chinese, *parts);
  return std::string(text);
}

}  // namespace tavo::http::detail
