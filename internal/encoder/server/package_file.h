#pragma once

#include <cstdint>
#include <string>

namespace tavo::encoder {

// One file of the package as the server registers it: its path in the output folder and size.
struct PackageFile {
  std::string Path;
  std::int64_t Size = 0;

  template <class F>
  void fields(F& f) {
    f("path", Path);
    f("size", Size);
  }
};

}  // namespace tavo::encoder
