#pragma once

#include <cstdint>

namespace tavo::http {

// Bytes moved so far by one request; totals are 0 while unknown.
struct TransferProgress {
  std::int64_t uploaded = 0;
  std::int64_t uploadTotal = 0;
  std::int64_t downloaded = 0;
  std::int64_t downloadTotal = 0;
};

}  // namespace tavo::http
