#pragma once

#include <string>
#include <string_view>

#include "internal/platform/base/result.h"

namespace tavo::app {

// A link taken apart by the service's link rules: the scheme in lower case, user information
// split off at the last "@", "\" a plain path character, percent escapes checked strictly.
class Url {
 public:
  static Result<Url> parse(std::string_view text);

  std::string scheme;
  // What follows "scheme:" when no "/" starts it ("mailto:x", "http:\\host").
  std::string opaque;
  // A "@" stood in the authority (a user name, with or without a password).
  bool hasUser = false;
  // The authority's host with its port and the brackets of an IPv6 literal, escapes decoded.
  std::string host;
  // The path with escapes decoded, and as written.
  std::string path;
  std::string rawPath;
  std::string rawQuery;
  std::string fragment;

  // The host without port and brackets.
  std::string hostname() const;
  std::string port() const;

  // Decodes the escapes of one path segment; empty on a malformed escape.
  static Result<std::string> unescapePathSegment(std::string_view s);
};

}  // namespace tavo::app
