#pragma once

#include <string>

namespace tavo::test {

// Counts the openings of one existing file by any process, from its construction on (inotify):
// shows that a program never read a file it was not handed.
class OpenWatch {
 public:
  explicit OpenWatch(const std::string& path);
  ~OpenWatch();
  OpenWatch(const OpenWatch&) = delete;
  OpenWatch& operator=(const OpenWatch&) = delete;
  // The openings seen so far.
  int opens();

 private:
  int fd_ = -1;
  int opens_ = 0;
};

}  // namespace tavo::test
