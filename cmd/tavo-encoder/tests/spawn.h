#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tavo::test {

// A started program with pipes on its standard output and error.
struct Child {
  pid_t pid = -1;
  int out = -1;
  int err = -1;
};

// Environment changes: a value sets the variable, nullopt removes it.
using EnvChanges = std::map<std::string, std::optional<std::string>>;

Child start(const std::vector<std::string>& argv, const EnvChanges& env = {});
std::string readAll(int fd);
// Reads one line (without its newline); empty at end of file.
std::string readLine(int fd);
// The exit code; -signal when it died by a signal.
int waitExit(pid_t pid);

struct Finished {
  int code;
  std::string out;
  std::string err;
};
Finished run(const std::vector<std::string>& argv, const EnvChanges& env = {});

// Splits output into lines.
std::vector<std::string> lines(const std::string& text);

}  // namespace tavo::test
