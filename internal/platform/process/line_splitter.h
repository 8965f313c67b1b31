#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace tavo::process {

// Cuts a byte stream into lines: "\n" ends a line and one "\r" before it is dropped; a line
// longer than `maxLine` is handed on in pieces of that size.
class LineSplitter {
 public:
  using Callback = std::function<void(std::string_view line)>;
  LineSplitter(std::size_t maxLine, Callback onLine);

  void feed(std::string_view data);
  // Hands on a last line that had no line break.
  void finish();

 private:
  void emit(std::string_view line);

  std::size_t max_line_;
  Callback on_line_;
  std::string pending_;
};

}  // namespace tavo::process
