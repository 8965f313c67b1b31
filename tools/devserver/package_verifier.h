#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "internal/platform/base/error.h"

namespace tavo::devserver {

// Proves that an uploaded package plays: each variant's playlist, written next to its segments
// with the content key, must decode with ffmpeg from the first segment to the last.
// The decrypted copy of a verified rendition, kept in its folder.
inline constexpr const char* kCheckFile = "check.mp4";

class PackageVerifier {
 public:
  explicit PackageVerifier(std::string ffmpeg) : ffmpeg_(std::move(ffmpeg)) {}

  // `folder` holds the uploaded files; `variants` and `keyHex` come from the completion.
  Error verify(const std::string& folder, const nlohmann::ordered_json& variants,
               const std::string& keyHex) const;

 private:
  std::string ffmpeg_;
};

}  // namespace tavo::devserver
