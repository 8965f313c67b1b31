#pragma once

namespace tavo::encoder {

// The program version: part of every job fingerprint and of the User-Agent.
inline constexpr const char* kVersion = "1.11.3";
inline constexpr const char* kUserAgent = "tavo-encoder/1.11.3";

}  // namespace tavo::encoder
