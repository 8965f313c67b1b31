#include "internal/platform/process/child_spawn.h"

#include <fcntl.h>
#include <linux/securebits.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "internal/platform/process/child_environment.h"
#include "internal/platform/process/home_folders.h"
#include "internal/platform/process/start_error.h"

namespace tavo::process {
namespace {

// kNamespace: the kernel refused the namespaces themselves; kIsolate: a later step of isolating.
enum Stage : int { kChdir = 1, kExec = 2, kSetup = 3, kIsolate = 4, kNamespace = 5, kLimit = 6 };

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
  // Isolation: the port of the way out (0 = none), the socket the listener goes back over, and
  // the one-line maps of our own user and group.
  int isolatedPort;
  int listenerChannel;
  const char* uidMap;
  const char* gidMap;
  // Command::memoryLimit; 0 = none.
  std::uint64_t memoryLimit;
  // The folders made read-only to an isolated child, with the flags of their mounts.
  const char* const* homes;
  const unsigned long* homeFlags;
  std::size_t homeCount;
};

[[noreturn]] void fail(int fd, int stage, int code) {
  const Failure f{stage, code};
  while (::write(fd, &f, sizeof f) < 0 && errno == EINTR) {
  }
  ::_exit(127);
}

bool writeProc(const char* path, const char* text) {
  const int fd = ::open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const auto len = static_cast<ssize_t>(std::strlen(text));
  const bool ok = ::write(fd, text, static_cast<std::size_t>(len)) == len;
  const int saved = errno;
  ::close(fd);
  errno = saved;
  return ok;
}

bool loopbackUp() {
  const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (s < 0) return false;
  ifreq ifr{};
  std::memcpy(ifr.ifr_name, "lo", 3);
  bool ok = ::ioctl(s, SIOCGIFFLAGS, &ifr) == 0;
  ifr.ifr_flags = static_cast<short>(ifr.ifr_flags | IFF_UP);
  ok = ok && ::ioctl(s, SIOCSIFFLAGS, &ifr) == 0;
  const int saved = errno;
  ::close(s);
  errno = saved;
  return ok;
}

bool sendListener(int channel, int port) {
  const int l = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (l < 0) return false;
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  bool ok = ::bind(l, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && ::listen(l, 64) == 0;
  if (ok) {
    char byte = 'l';
    iovec iov{&byte, 1};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
    msghdr msg{};
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    cmsghdr* c = CMSG_FIRSTHDR(&msg);
    c->cmsg_level = SOL_SOCKET;
    c->cmsg_type = SCM_RIGHTS;
    c->cmsg_len = CMSG_LEN(sizeof(int));
    std::memcpy(CMSG_DATA(c), &l, sizeof l);
    ok = ::sendmsg(channel, &msg, MSG_NOSIGNAL) == 1;
  }
  const int saved = errno;
  ::close(l);
  errno = saved;
  return ok;
}

// The home folders read-only, but the working directory (a program told to write a login script
// or a start-up file cannot); the mounts stay in the child's own mount namespace.
bool privateFiles(const Plan& p) {
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  // Bound first, so that each home's bind below carries it along, writable.
  if (p.dir && ::mount(p.dir, p.dir, nullptr, MS_BIND | MS_REC, nullptr) != 0) return false;
  for (std::size_t i = 0; i < p.homeCount; ++i) {
    if (::mount(p.homes[i], p.homes[i], nullptr, MS_BIND | MS_REC, nullptr) != 0 ||
        ::mount(nullptr, p.homes[i], nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY | p.homeFlags[i], nullptr) !=
            0)
      return false;
  }
  return true;
}

// A user namespace of our own (the same user and group mapped to themselves) owning a network
// namespace with only loopback and a mount namespace with the home folders read-only; the program
// keeps no power in it, not even as root, so it cannot change that network or those mounts. Only system
// calls: we are between fork and exec.
void isolate(const Plan& p) {
  if (::unshare(CLONE_NEWUSER | CLONE_NEWNET | CLONE_NEWNS) != 0) fail(p.fail, kNamespace, errno);
  const bool ok = writeProc("/proc/self/setgroups", "deny") && writeProc("/proc/self/uid_map", p.uidMap) &&
                  writeProc("/proc/self/gid_map", p.gidMap) && privateFiles(p) && loopbackUp() &&
                  sendListener(p.listenerChannel, p.isolatedPort) &&
                  ::prctl(PR_SET_SECUREBITS, SECBIT_NOROOT | SECBIT_NOROOT_LOCKED, 0, 0, 0) == 0 &&
                  ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0;
  if (!ok) fail(p.fail, kIsolate, errno);
}

// The listener the child sent; invalid when it ended before sending one.
UniqueFd receiveListener(int channel) {
  char byte;
  iovec iov{&byte, 1};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
  msghdr msg{};
  msg.msg_iov = &iov;
  msg.msg_iovlen = 1;
  msg.msg_control = control;
  msg.msg_controllen = sizeof control;
  ssize_t n;
  while ((n = ::recvmsg(channel, &msg, MSG_CMSG_CLOEXEC)) < 0 && errno == EINTR) {
  }
  cmsghdr* c = n == 1 ? CMSG_FIRSTHDR(&msg) : nullptr;
  if (!c || c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS || c->cmsg_len != CMSG_LEN(sizeof(int)))
    return {};
  int fd;
  std::memcpy(&fd, CMSG_DATA(c), sizeof fd);
  return UniqueFd(fd);
}

// A program that names itself for ever (a playlist of playlists) must not take the machine's memory.
bool limitMemory(std::uint64_t bytes) {
  const rlimit data{bytes, bytes};
  const rlimit space{bytes + Command::kAddressSlack, bytes + Command::kAddressSlack};
  return ::setrlimit(RLIMIT_DATA, &data) == 0 && ::setrlimit(RLIMIT_AS, &space) == 0;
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
  if (p.isolatedPort > 0) isolate(p);
  if (p.memoryLimit > 0 && !limitMemory(p.memoryLimit)) fail(p.fail, kLimit, errno);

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
  UniqueFd outWrite, errWrite, failRead, failWrite, channel, childChannel;
  if (!devNull.valid() || !makePipe(child.out, outWrite, true) ||
      (!cmd.mergeStderr && !makePipe(child.err, errWrite, true)) || !makePipe(failRead, failWrite, false))
    return StartError::make(path, errno);
  const bool isolated = cmd.isolatedPort > 0;
  if (isolated) {
    int pair[2];
    if (cmd.isolatedPort > 65535 || ::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0)
      return StartError::isolationFailed(path, cmd.isolatedPort > 65535 ? EINVAL : errno);
    channel = aboveStdio(pair[0]);
    childChannel = aboveStdio(pair[1]);
    if (!channel.valid() || !childChannel.valid()) return StartError::isolationFailed(path, errno);
  }
  const std::vector<HomeFolder> homes = isolated ? homeFolders() : std::vector<HomeFolder>{};
  std::vector<const char*> homePaths;
  std::vector<unsigned long> homeFlags;
  for (const HomeFolder& h : homes) {
    homePaths.push_back(h.path.c_str());
    homeFlags.push_back(h.mountFlags);
  }
  const std::string uidMap = std::to_string(::geteuid()) + " " + std::to_string(::geteuid()) + " 1\n";
  const std::string gidMap = std::to_string(::getegid()) + " " + std::to_string(::getegid()) + " 1\n";

  const Plan plan{path.c_str(),
                  cmd.dir.empty() ? nullptr : cmd.dir.c_str(),
                  argv.data(),
                  envp.data(),
                  devNull.get(),
                  outWrite.get(),
                  cmd.mergeStderr ? outWrite.get() : errWrite.get(),
                  failWrite.get(),
                  ::getpid(),
                  isolated ? cmd.isolatedPort : 0,
                  childChannel.get(),
                  uidMap.c_str(),
                  gidMap.c_str(),
                  cmd.memoryLimit,
                  homePaths.data(),
                  homeFlags.data(),
                  homePaths.size()};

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
  childChannel.reset();
  // Before the failure pipe: the child sends the listener before it goes on to exec.
  if (isolated) child.listener = receiveListener(channel.get());

  Failure f{};
  ssize_t got;
  while ((got = ::read(failRead.get(), &f, sizeof f)) < 0 && errno == EINTR) {
  }
  // Closed by a successful exec; an isolated child without its way out is not left running.
  if (got <= 0 && (!isolated || child.listener.valid())) return child;
  if (got <= 0) {
    ::kill(-pid, SIGKILL);
    f = {kIsolate, EIO};
  }

  registry.remove(pid);
  reap(pid);
  if (got > 0 && got != static_cast<ssize_t>(sizeof f)) f = {kSetup, EIO};
  if (f.stage == kIsolate || f.stage == kNamespace)
    return StartError::isolationFailed(path, f.code, f.stage == kNamespace);
  return StartError::make(path, f.code, f.stage == kChdir ? std::string_view(cmd.dir) : "");
}

}  // namespace tavo::process
