#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "internal/encoder/core/emit.h"

namespace tavo::test {

// Events collected from any thread.
class EventLog {
 public:
  encoder::Emit sink();
  std::vector<encoder::Event> all() const;
  std::vector<encoder::Event> named(const std::string& event) const;
  // The texts of the "log" events.
  std::vector<std::string> logs() const;
  void clear();

 private:
  mutable std::mutex mu_;
  std::vector<encoder::Event> events_;
};

}  // namespace tavo::test
