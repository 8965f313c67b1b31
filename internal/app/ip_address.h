#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tavo::app {

// A numeric IPv4 or IPv6 address as the strict literal rules read it (an IPv6 one may carry a zone).
struct IpAddress {
  // IPv4 addresses fill the first four bytes.
  std::array<std::uint8_t, 16> bytes{};
  bool v4 = false;
  std::string zone;

  // Dotted quads without leading zeros, or IPv6 text with an optional "%zone"; nothing else.
  static std::optional<IpAddress> parse(std::string_view text);

  std::string text() const;
};

}  // namespace tavo::app
