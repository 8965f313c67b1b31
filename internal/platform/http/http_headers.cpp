/*
 * Keeps header fields as an ordered vector of name/value pairs and matches names by
 * ASCII-case-insensitive comparison, so lookups, removal and replacement treat "Host" and "host"
 * alike. set is remove followed by add, so a replaced field moves to the end of the order.
 * validate runs every field through the static name and value checks and returns the first failure
 * as a bad-request error.
 */
#include "internal/platform/http/http_headers.h"

#include <algorithm>
#include <cstring>

#include "internal/platform/base/ascii.h"
#include "internal/platform/http/http_error.h"

namespace tavo::http {
namespace {

// True for the RFC 9110 tchar set: ASCII letters, digits and the listed symbols. The nonzero check
// is needed because strchr would otherwise find the literal's own terminator when c is 0.
bool tokenChar(unsigned char c) {
  if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  return c != 0 && std::strchr("!#$%&'*+-.^_`|~", c) != nullptr;
}

}  // namespace

void HttpHeaders::add(std::string name, std::string value) {
  entries_.emplace_back(std::move(name), std::move(value));
}

void HttpHeaders::set(std::string name, std::string value) {
  remove(name);
  add(std::move(name), std::move(value));
}

void HttpHeaders::remove(std::string_view name) {
  std::erase_if(entries_, [&](const Entry& e) { return equalsIgnoreAsciiCase(e.first, name); });
}

bool HttpHeaders::has(std::string_view name) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const Entry& e) { return equalsIgnoreAsciiCase(e.first, name); });
}

std::string HttpHeaders::get(std::string_view name) const {
  for (const auto& e : entries_)
    if (equalsIgnoreAsciiCase(e.first, name)) return e.second;
  // An absent name and a present empty value both give an empty string; use has to tell the two
  // apart.
  return {};
}

std::vector<std::string> HttpHeaders::values(std::string_view name) const {
  std::vector<std::string> out;
  for (const auto& e : entries_)
    if (equalsIgnoreAsciiCase(e.first, name)) out.push_back(e.second);
  return out;
}

bool HttpHeaders::validName(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(),
                                      [](char c) { return tokenChar(static_cast<unsigned char>(c)); });
}

bool HttpHeaders::validValue(std::string_view value) {
  return std::none_of(value.begin(), value.end(), [](char ch) {
    auto c = static_cast<unsigned char>(ch);
    return (c < 0x20 && c != '\t') || c == 0x7f;
  });
}

Error HttpHeaders::validate() const {
  for (const auto& [name, value] : entries_) {
    // The value may be a credential: never quote it.
    if (!validName(name)) return HttpError::make(HttpError::Kind::kBadRequest, "请求头名称不合法");
    if (!validValue(value))
      return HttpError::make(HttpError::Kind::kBadRequest, "请求头 " + name + " 里有换行或控制字符");
  }
  return {};
}

}  // namespace tavo::http
