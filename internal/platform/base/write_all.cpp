#include "internal/platform/base/write_all.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "internal/platform/base/errno_error.h"

namespace tavo {
namespace {

// One loop for the three calls: `put` writes some of `data` at `done` and returns what write does.
template <class Put>
Error putAll(std::string_view data, Put put) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t n = put(data.substr(done), done);
    if (n < 0 && errno == EINTR) continue;
    // A zero-length write of a non-empty buffer would loop for ever; report it as no space.
    if (n <= 0) return Error(errnoText(n < 0 ? errno : ENOSPC));
    done += static_cast<std::size_t>(n);
  }
  return {};
}

}  // namespace

Error writeAll(int fd, std::string_view data) {
  return putAll(data,
                [fd](std::string_view rest, std::size_t) { return ::write(fd, rest.data(), rest.size()); });
}

Error writeAllAt(int fd, std::string_view data, off_t offset) {
  return putAll(data, [fd, offset](std::string_view rest, std::size_t done) {
    return ::pwrite(fd, rest.data(), rest.size(), offset + static_cast<off_t>(done));
  });
}

Error sendAll(int socket, std::string_view data) {
  return putAll(data, [socket](std::string_view rest, std::size_t) {
    return ::send(socket, rest.data(), rest.size(), MSG_NOSIGNAL);
  });
}

}  // namespace tavo
