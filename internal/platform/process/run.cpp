#include "internal/platform/process/run.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "internal/platform/process/child_spawn.h"
#include "internal/platform/process/find_executable.h"
#include "internal/platform/process/line_splitter.h"
#include "internal/platform/process/start_error.h"
#include "internal/platform/process/tail_buffer.h"

namespace tavo::process {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// How often the reader looks whether the child has ended while its pipes stay open.
constexpr milliseconds kCheckEvery{200};
// Once the group is dead only a process that left it can still hold the pipes: stop waiting
// for it after this long.
constexpr milliseconds kDrainGrace{2000};

// True once the child has ended; it stays a zombie, so its group number cannot be reused yet.
bool leaderEnded(pid_t pid, bool block) {
  siginfo_t info{};
  const int flags = WEXITED | WNOWAIT | (block ? 0 : WNOHANG);
  int r;
  while ((r = ::waitid(P_PID, pid, &info, flags)) < 0 && errno == EINTR) {
  }
  return r == 0 && info.si_pid == pid;
}

// Waits for the child's end, forgets its group and only then reaps it, so nothing signals the
// group once its number could be handed out again.
ExitStatus settle(pid_t pid, Context::DoneCallback& onDone, ProcessRegistry& registry) {
  leaderEnded(pid, true);
  onDone.reset();
  registry.remove(pid);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return ExitStatus::fromWaitStatus(status);
}

// Reads both pipes in one loop, so a child filling one of them never blocks us on the other.
void readOutput(SpawnedChild& child, const Command& cmd, Outcome& out) {
  TailBuffer output(cmd.outputLimit);
  TailBuffer errors(cmd.errorTailLimit);
  std::optional<LineSplitter> lines;
  if (cmd.onLine) lines.emplace(cmd.outputLimit, cmd.onLine);

  pollfd fds[2] = {{child.out.get(), POLLIN, 0}, {child.err.valid() ? child.err.get() : -1, POLLIN, 0}};
  std::vector<char> buf(64 << 10);
  std::optional<Clock::time_point> drainEnd;
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    milliseconds timeout = kCheckEvery;
    if (drainEnd) {
      const auto left = std::chrono::ceil<milliseconds>(*drainEnd - Clock::now());
      if (left <= milliseconds::zero()) break;
      timeout = std::min(timeout, left);
    }
    if (::poll(fds, 2, static_cast<int>(timeout.count())) < 0 && errno != EINTR) {
      // Without a reader the child could block on a full pipe forever.
      ::kill(-child.pid, SIGKILL);
      break;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      const ssize_t n = ::read(fds[i].fd, buf.data(), buf.size());
      if (n > 0) {
        const std::string_view data(buf.data(), static_cast<std::size_t>(n));
        if (i == 1)
          errors.append(data);
        else if (lines)
          lines->feed(data);
        else
          output.append(data);
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        fds[i].fd = -1;
      }
    }
    if (!drainEnd && leaderEnded(child.pid, false)) {
      // Nothing of the group may outlive its leader and keep the pipes open.
      ::kill(-child.pid, SIGKILL);
      drainEnd = Clock::now() + kDrainGrace;
    }
  }
  if (lines) lines->finish();
  out.outputTruncated = output.truncated();
  out.output = output.take();
  out.errorTail = errors.take();
}

}  // namespace

Result<Outcome> run(const Context::Ptr& ctx, const Command& cmd) {
  if (ctx && ctx->done()) return ctx->err();
  const std::string path = findExecutable(cmd.program);
  if (path.empty()) return StartError::make(cmd.program, ENOENT);

  ProcessRegistry& registry = ProcessRegistry::global();
  auto spawned = spawnChild(path, cmd, registry);
  if (!spawned.ok()) return spawned.error();
  SpawnedChild& child = *spawned;
  const pid_t pid = child.pid;

  std::atomic<bool> killed{false};
  Context::DoneCallback onDone;
  if (ctx)
    onDone = ctx->onDone([&killed, pid] {
      killed = true;
      ::kill(-pid, SIGKILL);
    });

  // A throwing line callback must not leave the child running or unreaped.
  bool settled = false;
  struct OnUnwind {
    std::function<void()> fn;
    ~OnUnwind() { fn(); }
  } unwind{[&] {
    if (settled) return;
    ::kill(-pid, SIGKILL);
    settle(pid, onDone, registry);
  }};

  if (child.listener.valid() && cmd.onIsolatedListener) cmd.onIsolatedListener(std::move(child.listener));
  Outcome out;
  readOutput(child, cmd, out);
  out.status = settle(pid, onDone, registry);
  settled = true;
  out.cancelled = killed;
  return out;
}

}  // namespace tavo::process
