#include "internal/platform/process/child_spawn.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "internal/platform/process/child_environment.h"
#include "internal/platform/process/start_error.h"

namespace tavo::process {
namespace {

enum Stage : int { kChdir = 1, kExec = 2, kSetup = 3 };

// What the child reports through the failure pipe when it cannot reach the program.
struct Failure {
  int stage;
  int code;
};

// Everything the child uses, prepared before the fork: afterwards it may only make system calls.
struct Plan {
  const char* path;
  const char* dir;
  char* const* argv;
  char* const* envp;
  int in, out, err, fail;
  pid_t parent;
};

[[noreturn]] void fail(int fd, int stage, int code) {
  const Failure f{stage, code};
  while (::write(fd, &f, sizeof f) < 0 && errno == EINTR) {
  }
  ::_exit(127);
}

bool moveTo(int from, int to) {
  if (from == to) return ::fcntl(to, F_SETFD, 0) == 0;  // dup2 would leave FD_CLOEXEC set
  return ::dup2(from, to) == to;
}

[[noreturn]] void childMain(const Plan& p) {
  // Our own group keeps a terminal's Ctrl-C away and lets a kill of the group reach descendants.
  ::setpgid(0, 0);
  // Fires when the spawning thread ends; run() holds that thread until the child is reaped, so
  // this covers our process dying outright. Every orderly way out kills the groups itself.
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) == 0 && ::getppid() != p.parent) ::_exit(127);

  // Handlers do not survive exec, but an ignored SIGPIPE or SIGINT would; nor may a handler of
  // ours run here before exec.
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  ::sigemptyset(&dfl.sa_mask);
  for (int sig = 1; sig < NSIG; ++sig) {
    struct sigaction old {};
    if (::sigaction(sig, nullptr, &old) != 0) continue;
    const bool forced = sig == SIGPIPE || sig == SIGINT || sig == SIGTERM || sig == SIGHUP;
    if (forced || (old.sa_handler != SIG_DFL && old.sa_handler != SIG_IGN)) ::sigaction(sig, &dfl, nullptr);
  }

  if (!moveTo(p.in, 0) || !moveTo(p.out, 1) || !moveTo(p.err, 2)) fail(p.fail, kSetup, errno);
  if (p.dir && ::chdir(p.dir) != 0) fail(p.fail, kChdir, errno);

  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  ::execve(p.path, p.argv, p.envp);
  fail(p.fail, kExec, errno);
}

// Keeps our descriptors off 0..2 so the child's dup2 calls cannot overwrite one another.
UniqueFd aboveStdio(int fd) {
  UniqueFd given(fd);
  if (fd < 0 || fd > 2) return given;
  return UniqueFd(::fcntl(fd, F_DUPFD_CLOEXEC, 3));
}

// The child's end always blocks; ours only when `nonBlocking` is false.
bool makePipe(UniqueFd& readEnd, UniqueFd& writeEnd, bool nonBlocking) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return false;
  readEnd = aboveStdio(fds[0]);
  writeEnd = aboveStdio(fds[1]);
  return readEnd.valid() && writeEnd.valid() &&
         (!nonBlocking || ::fcntl(readEnd.get(), F_SETFL, O_NONBLOCK) == 0);
}

std::vector<char*> pointers(std::vector<std::string>& items) {
  std::vector<char*> out;
  out.reserve(items.size() + 1);
  for (std::string& s : items) out.push_back(s.data());
  out.push_back(nullptr);
  return out;
}

void reap(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

Result<SpawnedChild> spawnChild(const std::string& path, const Command& cmd, ProcessRegistry& registry) {
  std::vector<std::string> argvItems;
  argvItems.reserve(cmd.args.size() + 1);
  argvItems.push_back(cmd.program);
  argvItems.insert(argvItems.end(), cmd.args.begin(), cmd.args.end());
  std::vector<std::string> envItems = childEnvironment(cmd.env, cmd.withoutProxyVariables);
  std::vector<char*> argv = pointers(argvItems);
  std::vector<char*> envp = pointers(envItems);

  UniqueFd devNull = aboveStdio(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  SpawnedChild child;
  UniqueFd outWrite, errWrite, failRead, failWrite;
  if (!devNull.valid() || !makePipe(child.out, outWrite, true) ||
      (!cmd.mergeStderr && !makePipe(child.err, errWrite, true)) || !makePipe(failRead, failWrite, false))
    return StartError::make(path, errno);

  const Plan plan{path.c_str(),
                  cmd.dir.empty() ? nullptr : cmd.dir.c_str(),
                  argv.data(),
                  envp.data(),
                  devNull.get(),
                  outWrite.get(),
                  cmd.mergeStderr ? outWrite.get() : errWrite.get(),
                  failWrite.get(),
                  ::getpid()};

  // No handler of ours may run in the child between fork and exec.
  sigset_t all, old;
  ::sigfillset(&all);
  ::pthread_sigmask(SIG_SETMASK, &all, &old);
  const pid_t pid = ::fork();
  if (pid == 0) childMain(plan);
  const int forkErr = errno;
  ::pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (pid < 0) return StartError::make(path, forkErr);

  // Also set here, so the group exists before anyone can try to kill it.
  ::setpgid(pid, pid);
  registry.add(pid);
  child.pid = pid;
  outWrite.reset();
  errWrite.reset();
  failWrite.reset();

  Failure f{};
  ssize_t got;
  while ((got = ::read(failRead.get(), &f, sizeof f)) < 0 && errno == EINTR) {
  }
  if (got <= 0) return child;  // closed by a successful exec

  registry.remove(pid);
  reap(pid);
  if (got != static_cast<ssize_t>(sizeof f)) f = {kSetup, EIO};
  return StartError::make(path, f.code, f.stage == kChdir ? std::string_view(cmd.dir) : "");
}

}  // namespace tavo::process
