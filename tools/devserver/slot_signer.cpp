/*
 * Signs and checks pre-signed storage addresses with HMAC-SHA256 under a random 32-byte key made
 * per instance, so an address signed by one instance never validates in another. The MAC covers
 * the grant's four fields, the expiry time and the generation, joined by newlines. valid
 * recomputes the MAC from the values in the query. revokeAll bumps the generation, so every
 * earlier signature fails valid's first check.
 */
#include "tools/devserver/slot_signer.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <chrono>

#include "internal/platform/base/hex.h"

namespace tavo::devserver {
namespace {

std::int64_t nowSeconds() {
  return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace

SlotSigner::SlotSigner(std::int64_t ttlSeconds) : ttl_(ttlSeconds) {
  unsigned char raw[32];
  RAND_bytes(raw, sizeof raw);
  key_.assign(reinterpret_cast<char*>(raw), sizeof raw);
}

std::string SlotSigner::mac(const SlotGrant& g, const std::string& expires, const std::string& gen) const {
  std::string text =
      g.Method + "\n" + g.VID + "\n" + g.Path + "\n" + g.ContentType + "\n" + expires + "\n" + gen;
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  HMAC(EVP_sha256(), key_.data(), static_cast<int>(key_.size()),
       reinterpret_cast<const unsigned char*>(text.data()), text.size(), out, &len);
  return lowerHex(out, len);
}

std::string SlotSigner::sign(const SlotGrant& grant) const {
  std::string expires = std::to_string(nowSeconds() + ttl_);
  std::string gen = std::to_string(generation_.load());
  return "expires=" + expires + "&gen=" + gen + "&sig=" + mac(grant, expires, gen);
}

bool SlotSigner::valid(const SlotGrant& grant, const std::string& expires, const std::string& gen,
                       const std::string& sig) const {
  // The checks run in order: generation, then expiry, then MAC. An expires value that is not a
  // number ends in false through the catch.
  if (gen != std::to_string(generation_.load())) return false;
  try {
    if (std::stoll(expires) < nowSeconds()) return false;
  } catch (...) {
    return false;
  }
  std::string want = mac(grant, expires, gen);
  // The length is compared first, then CRYPTO_memcmp, whose running time does not depend on where
  // the strings first differ.
  return sig.size() == want.size() && CRYPTO_memcmp(sig.data(), want.data(), want.size()) == 0;
}

}  // namespace tavo::devserver
