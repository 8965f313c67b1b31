#include "internal/encoder/testing/exchanges.h"

#include <thread>

namespace tavo::test {

::testing::AssertionResult exchangesEnded(devserver::DevState& state, std::chrono::milliseconds limit) {
  auto open = [&] { return state.api->openConnections() + state.storage->openConnections(); };
  const auto end = std::chrono::steady_clock::now() + limit;
  // The deadline is tested only while connections remain, so a count of zero on the first poll
  // succeeds at once; otherwise it polls every 10 ms.
  for (int n = open(); n > 0; n = open()) {
    if (std::chrono::steady_clock::now() >= end)
      return ::testing::AssertionFailure()
             << "the stand-in still has " << n << " connections open after " << limit.count() << " ms";
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return ::testing::AssertionSuccess();
}

}  // namespace tavo::test
