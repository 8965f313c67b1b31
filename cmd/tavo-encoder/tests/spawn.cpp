/*
 * Starts test programs with fork and execve, with their standard output and error on pipes, and
 * reads and reaps them. start builds the environment from the parent's own plus EnvChanges. run
 * reads both pipes at once, then closes them and waits for the exit code. A caller of start alone
 * must read, close and waitExit itself.
 */
#include "cmd/tavo-encoder/tests/spawn.h"

#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cerrno>
#include <cstring>
#include <sstream>
#include <thread>

extern char** environ;

namespace tavo::test {

Child start(const std::vector<std::string>& argv, const EnvChanges& env) {
  std::map<std::string, std::string> vars;
  for (char** e = environ; *e; ++e) {
    std::string kv = *e;
    auto eq = kv.find('=');
    if (eq != std::string::npos) vars[kv.substr(0, eq)] = kv.substr(eq + 1);
  }
  for (const auto& [k, v] : env) {
    if (v)
      vars[k] = *v;
    else
      vars.erase(k);
  }
  std::vector<std::string> envStrings;
  for (const auto& [k, v] : vars) envStrings.push_back(k + "=" + v);

  int out[2], err[2];
  // O_CLOEXEC keeps the pipe ends out of the executed program except as the dup2'd 1 and 2; on
  // failure the returned Child has pid -1.
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(out[1], 1);
    dup2(err[1], 2);
    std::vector<char*> args, envp;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : envStrings) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    // execve takes argv[0] as a path and does no PATH search; if it fails, the child exits with
    // 127.
    execve(args[0], args.data(), envp.data());
    _exit(127);
  }
  // The parent closes its write ends so that its reads see end of file once the child and its
  // descendants exit.
  close(out[1]);
  close(err[1]);
  return Child{pid, out[0], err[0]};
}

std::string readAll(int fd) {
  std::string data;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) data.append(buf, static_cast<size_t>(n));
  return data;
}

std::string readLine(int fd) {
  std::string line;
  char c;
  while (read(fd, &c, 1) == 1 && c != '\n') line.push_back(c);
  return line;
}

int waitExit(pid_t pid) {
  int status = 0;
  // Retries when a signal interrupts waitpid.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return -WTERMSIG(status);
  return -1000;
}

Finished run(const std::vector<std::string>& argv, const EnvChanges& env) {
  Child c = start(argv, env);
  std::string err;
  // Standard error is read on its own thread, so a child that fills one pipe never stalls while
  // the other is being read.
  std::thread errReader([&] { err = readAll(c.err); });
  std::string out = readAll(c.out);
  errReader.join();
  close(c.out);
  close(c.err);
  return Finished{waitExit(c.pid), out, err};
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) result.push_back(line);
  return result;
}

}  // namespace tavo::test
