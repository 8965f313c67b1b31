#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavo {

// Bytes as lower-case hexadecimal, two digits a byte: the form of digests, fingerprints, keys and
// ids everywhere here, written once so every writer and every comparison agrees on the case.
std::string lowerHex(std::string_view bytes);
std::string lowerHex(const unsigned char* data, std::size_t size);
// The same, added to the end of `out`.
void appendLowerHex(std::string& out, std::string_view bytes);

}  // namespace tavo
