/*
 * Checks EventWriter two ways: the static line() that turns an Event into one JSON text line, and
 * emit() writing those lines to a pipe, both when the write fails and when several threads emit at
 * once.
 */
#include "cmd/tavo-encoder/event_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <thread>

#include <gtest/gtest.h>

#include "cmd/tavo-encoder/tests/spawn.h"

namespace tavo::cmd {
namespace {

using encoder::Event;

TEST(EventWriterTest, LinesFollowTheStreamRules) {
  struct Case {
    Event event;
    std::string line;
  } cases[] = {
      {{{"event", "log"}, {"msg", "a<b"}}, "{\"event\":\"log\",\"msg\":\"a\\u003cb\"}\n"},
      {{{"event", "progress"}, {"stage", "transcode"}, {"p", 1.0}},
       "{\"event\":\"progress\",\"p\":1,\"stage\":\"transcode\"}\n"},
      {{{"event", "progress"}, {"stage", "transcode"}, {"p", 0.5}},
       "{\"event\":\"progress\",\"p\":0.5,\"stage\":\"transcode\"}\n"},
      {{{"event", "done"}, {"vid", "v"}, {"title", "t"}},
       "{\"event\":\"done\",\"title\":\"t\",\"vid\":\"v\"}\n"},
      {{{"event", "progress"},
        {"stage", "upload"},
        {"p", 0.25},
        {"done", 1},
        {"total", 4},
        {"bytes", 10},
        {"total_bytes", 40}},
       "{\"bytes\":10,\"done\":1,\"event\":\"progress\",\"p\":0.25,\"stage\":\"upload\",\"total\":4,\"total_"
       "bytes\":40}\n"},
      {{{"event", "encoded"}, {"renditions", {"720p 1280x720"}}, {"duration", 1e21}},
       "{\"duration\":1e+21,\"event\":\"encoded\",\"renditions\":[\"720p 1280x720\"]}\n"},
      {{{"event", "log"}, {"msg", std::string("bad\xff\n")}},
       "{\"event\":\"log\",\"msg\":\"bad\\ufffd\\n\"}\n"},
      {{{"event", "progress"}, {"p", std::nan("")}}, "\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(EventWriter::line(c.event), c.line);
}

TEST(EventWriterTest, FailedWriteCallsTheCancelHookEveryTime) {
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  // With the read end closed every write fails. Ignoring SIGPIPE turns that into an error return
  // instead of killing the test process.
  close(fds[0]);
  signal(SIGPIPE, SIG_IGN);
  EventWriter writer(fds[1]);
  writer.emit({{"event", "log"}, {"msg", "before the hook: no effect"}});
  int calls = 0;
  writer.setCancelHook([&] { ++calls; });
  writer.emit({{"event", "log"}, {"msg", "x"}});
  writer.emit({{"event", "paused"}});
  EXPECT_EQ(calls, 2);
  close(fds[1]);
}

// Each line is 22 + 10000 + 3 = 10025 bytes, so the 200 lines from 4 threads × 50 emits stay whole
// only if emit itself keeps writers apart.
TEST(EventWriterTest, ConcurrentWritersNeverInterleaveLongLines) {
  int fds[2];
  ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
  EventWriter writer(fds[1]);
  const std::string big(10000, 'x');  // longer than an atomic pipe write
  std::string received;
  std::thread reader([&] { received = test::readAll(fds[0]); });
  {
    // The jthreads join when this block ends, so the write end closes only after all lines are
    // written, letting readAll reach end of file.
    std::vector<std::jthread> writers;
    for (int t = 0; t < 4; ++t)
      writers.emplace_back([&] {
        for (int i = 0; i < 50; ++i) writer.emit({{"event", "log"}, {"msg", big}});
      });
  }
  close(fds[1]);
  reader.join();
  close(fds[0]);
  auto lines = test::lines(received);
  ASSERT_EQ(lines.size(), 200u);
  for (const auto& l : lines) EXPECT_EQ(l, "{\"event\":\"log\",\"msg\":\"" + big + "\"}");
}

}  // namespace
}  // namespace tavo::cmd
