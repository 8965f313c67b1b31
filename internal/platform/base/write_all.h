#pragma once

#include <sys/types.h>

#include <string_view>

#include "internal/platform/base/error.h"

namespace tavo {

// Writing all of a buffer to a descriptor: short writes continue and EINTR is retried. On
// failure the Error's text is errno's description from the errno table (callers wrap it with what
// they were writing); the bytes before the failure may have been written.

Error writeAll(int fd, std::string_view data);
// The same at a file offset (pwrite); the descriptor's own offset does not move.
Error writeAllAt(int fd, std::string_view data, off_t offset);
// The same on a socket without raising SIGPIPE when the peer has gone (send with MSG_NOSIGNAL).
Error sendAll(int socket, std::string_view data);

}  // namespace tavo
