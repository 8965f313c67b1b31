#pragma once

#include <map>
#include <string>

#include "internal/platform/base/error.h"

namespace tavo::encoder {

// One upload slot handed out by the server: the file's path in the package, an absolute storage
// address (sent without our credentials) or a server path starting with "/" (sent with them),
// the method (empty: PUT) and headers to send unchanged.
struct uploadURL {
  std::string Path;
  std::string URL;
  std::string Method;
  std::map<std::string, std::string> Headers;

  template <class F>
  void fields(F& f) {
    f("path", Path);
    f("url", URL);
    f("method", Method);
    f("headers", Headers);
  }

  bool serverPath() const { return !URL.empty() && URL.front() == '/'; }
  // Refuses an address that is neither http(s) nor a server path, and a method or header that
  // could not go out as it stands (CR, LF, NUL); the texts never show the address.
  Error check() const;
};

}  // namespace tavo::encoder
