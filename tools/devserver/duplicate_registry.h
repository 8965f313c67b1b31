#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

namespace tavo::devserver {

// The stand-in's duplicate check: videos already kept (by file fingerprint) stop a job unless it
// is forced; another computer's live claim on the same file gives a warning.
class DuplicateRegistry {
 public:
  explicit DuplicateRegistry(std::chrono::seconds claimTTL) : ttl_(claimTTL) {}

  // Answers one precheck body (check, renewal or release) with {"action","message","stop_kind"}.
  nlohmann::ordered_json answer(const nlohmann::ordered_json& body);
  void keep(const std::string& fingerprint, const std::string& title);

 private:
  struct Claim {
    std::string clientID;
    std::string clientName;
    std::chrono::steady_clock::time_point until;
  };

  std::chrono::seconds ttl_;
  std::mutex mu_;
  std::map<std::string, std::string> library_;  // fingerprint → title
  std::map<std::string, Claim> claims_;
};

}  // namespace tavo::devserver
