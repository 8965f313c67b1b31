#pragma once

#include <atomic>
#include <cstdint>
#include <string>

namespace tavo::devserver {

// What a pre-signed storage address allows: one method, one file of one video, one content type.
struct SlotGrant {
  std::string Method;
  std::string VID;
  std::string Path;
  std::string ContentType;
};

// Signs storage addresses with a key made at start; a signature goes stale when it expires or
// when every slot handed out so far is revoked at once.
class SlotSigner {
 public:
  explicit SlotSigner(std::int64_t ttlSeconds);

  // The query string of a fresh address for `grant`.
  std::string sign(const SlotGrant& grant) const;
  // Whether the query values fit the grant and are still valid.
  bool valid(const SlotGrant& grant, const std::string& expires, const std::string& gen,
             const std::string& sig) const;
  void revokeAll() { ++generation_; }

 private:
  std::string mac(const SlotGrant& grant, const std::string& expires, const std::string& gen) const;

  std::string key_;
  std::int64_t ttl_;
  std::atomic<std::int64_t> generation_{1};
};

}  // namespace tavo::devserver
