#pragma once

#include <gtest/gtest.h>

#include <chrono>

#include "tools/devserver/dev_state.h"

namespace tavo::test {

// Waits until the stand-in holds no connection open on either of its ports: after a peer was
// stopped, every request it had sent has then been answered and logged, so a test counts the
// stand-in's state only after this. A failure (with the count still open) after `limit`.
::testing::AssertionResult exchangesEnded(devserver::DevState& state,
                                          std::chrono::milliseconds limit = std::chrono::seconds(30));

}  // namespace tavo::test
