#include "bench/support/proc_times.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unordered_map>
#include <vector>

namespace bench {

namespace {

// A field as a number, 0 when it is not one (as the kernel never writes).
long long number(const std::string& field) {
  return std::strtoll(field.c_str(), nullptr, 10);
}

// The ids of /proc's numbered entries: every process there is now.
std::vector<pid_t> processIds() {
  std::vector<pid_t> out;
  DIR* dir = opendir("/proc");
  if (!dir) return out;
  while (const dirent* entry = readdir(dir)) {
    char* end = nullptr;
    const long id = std::strtol(entry->d_name, &end, 10);
    if (end != entry->d_name && *end == '\0') out.push_back(pid_t(id));
  }
  closedir(dir);
  return out;
}

}  // namespace

double procCpuSeconds(pid_t pid, pid_t* parent) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  if (!stat) return -1;
  const std::string line((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  // The name in parentheses may hold spaces and parentheses of its own; the fields start after the last one.
  const size_t close = line.rfind(')');
  if (close == std::string::npos || close + 2 > line.size()) return -1;
  std::vector<std::string> fields;
  std::istringstream rest(line.substr(close + 2));
  for (std::string field; std::getline(rest, field, ' ');) fields.push_back(field);
  if (fields.size() < 13) return -1;
  if (parent) *parent = pid_t(number(fields[1]));
  return double(number(fields[11]) + number(fields[12])) / double(sysconf(_SC_CLK_TCK));
}

double procTreeCpuSeconds(pid_t pid) {
  std::unordered_map<pid_t, std::vector<pid_t>> children;
  std::unordered_map<pid_t, double> own;
  for (pid_t id : processIds()) {
    pid_t parent = 0;
    const double seconds = procCpuSeconds(id, &parent);
    if (seconds < 0) continue;
    own.emplace(id, seconds);
    children[parent].push_back(id);
  }
  if (!own.count(pid)) return -1;
  double sum = 0;
  std::vector<pid_t> todo{pid};
  while (!todo.empty()) {
    const pid_t id = todo.back();
    todo.pop_back();
    sum += own[id];
    const auto below = children.find(id);
    if (below != children.end()) todo.insert(todo.end(), below->second.begin(), below->second.end());
  }
  return sum;
}

}  // namespace bench
