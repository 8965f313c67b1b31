/*
 * Splits fed bytes into lines for a callback. A partial line waits in pending_ between feed calls,
 * and finish hands on whatever is left.
 */
#include "internal/platform/process/line_splitter.h"

#include <algorithm>

namespace tavo::process {

// A limit of 0 is raised to 1, or feed would never find room to take a byte.
LineSplitter::LineSplitter(std::size_t maxLine, Callback onLine)
    : max_line_(std::max<std::size_t>(maxLine, 1)), on_line_(std::move(onLine)) {}

void LineSplitter::feed(std::string_view data) {
  while (!data.empty()) {
    const std::size_t room = max_line_ - pending_.size();
    if (room == 0) {
      // A full piece is handed on only once more of the same line follows.
      if (data.front() == '\n') {
        emit(pending_);
        data.remove_prefix(1);
      } else {
        // A piece bypasses emit, so a '\r' ending it is kept. With maxLine 4, "abcdef\n" gives
        // "abcd" and then "ef".
        on_line_(pending_);
      }
      pending_.clear();
      continue;
    }
    const std::size_t nl = data.find('\n');
    // A line that exactly fills the room ends here: pending "ab" plus "cd\n" with maxLine 4 emits
    // "abcd".
    if (nl != std::string_view::npos && nl <= room) {
      // With nothing pending, the line is handed on straight from data, with no copy.
      if (pending_.empty()) {
        emit(data.substr(0, nl));
      } else {
        pending_.append(data.substr(0, nl));
        emit(pending_);
        pending_.clear();
      }
      data.remove_prefix(nl + 1);
      continue;
    }
    const std::size_t take = std::min(room, data.size());
    pending_.append(data.substr(0, take));
    data.remove_prefix(take);
  }
}

void LineSplitter::finish() {
  if (pending_.empty()) return;
  // pending_ is moved out and cleared before the callback runs.
  std::string last = std::move(pending_);
  pending_.clear();
  emit(last);
}

void LineSplitter::emit(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  on_line_(line);
}

}  // namespace tavo::process
