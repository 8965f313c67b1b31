/*
 * Tests Context propagation, deadlines, blocking waits and done callbacks with real clocks and
 * threads.
 */
#include "internal/platform/base/context.h"

#include <gtest/gtest.h>

#include <thread>

namespace tavo {
namespace {

using namespace std::chrono_literals;

TEST(ContextTest, CancelReachesChildrenNotParents) {
  auto root = Context::background();
  auto child = Context::withCancel(root);
  auto grandchild = Context::withCancel(child);

  child->cancel();
  EXPECT_TRUE(child->done());
  EXPECT_TRUE(grandchild->done());
  EXPECT_FALSE(root->done());
  EXPECT_TRUE(grandchild->err().is<Cancelled>());
  EXPECT_TRUE(root->err().ok());
}

TEST(ContextTest, DeadlineEndsContextAndReportsTimeout) {
  auto ctx = Context::withTimeout(Context::background(), 50ms);
  auto child = Context::withCancel(ctx);
  auto start = Context::Clock::now();
  EXPECT_FALSE(child->sleepFor(5s));
  // The 3s bound is far below the 5s sleep, proving the deadline woke the child.
  EXPECT_LT(Context::Clock::now() - start, 3s);
  EXPECT_TRUE(ctx->err().is<DeadlineExceeded>());
  // The child has no deadline of its own and learns the reason through its parent callback.
  EXPECT_TRUE(child->err().is<DeadlineExceeded>());
  EXPECT_TRUE(child->deadline().has_value());
}

TEST(ContextTest, PastDeadlineIsAlreadyOver) {
  auto ctx = Context::withDeadline(Context::background(), Context::Clock::now() - 1s);
  EXPECT_TRUE(ctx->done());
}

TEST(ContextTest, ChildKeepsTheEarlierDeadline) {
  auto parent = Context::withTimeout(Context::background(), 1s);
  auto child = Context::withTimeout(parent, 1h);
  // The 1h child keeps its parent's 1s deadline.
  EXPECT_EQ(child->deadline(), parent->deadline());
}

TEST(ContextTest, SleepAndWaitEndOnCancelFromAnotherThread) {
  auto ctx = Context::withCancel(Context::background());
  std::thread canceller([&] {
    std::this_thread::sleep_for(30ms);
    ctx->cancel();
  });
  std::mutex mu;
  std::condition_variable_any cv;
  std::unique_lock lock(mu);
  // The predicate never holds, so only the cancel from the other thread can end the wait, and wait
  // returns false.
  EXPECT_FALSE(ctx->wait(lock, cv, [] { return false; }));
  lock.unlock();
  EXPECT_FALSE(ctx->sleepFor(10s));
  canceller.join();
}

TEST(ContextTest, OnDoneRunsOnceAndAtOnceWhenAlreadyDone) {
  auto ctx = Context::withCancel(Context::background());
  int calls = 0;
  auto reg = ctx->onDone([&] { ++calls; });
  ctx->cancel();
  // The second cancel must not run the callback again.
  ctx->cancel();
  EXPECT_EQ(calls, 1);
  // Registering on an ended context runs the callback at once, so calls reaches 2 before onDone
  // returns.
  auto late = ctx->onDone([&] { ++calls; });
  EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace tavo
