#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "internal/platform/base/result.h"

namespace tavo::transcode {

using IV = std::array<unsigned char, 16>;

// The HLS default IV of a segment: its position as a big-endian number.
IV positionIV(uint64_t position);

// Pads `data` by PKCS#7 and encrypts it in place with AES-128-CBC.
Error encryptInPlace(std::string& data, std::string_view key, const IV& iv);

// AES-128-CBC with PKCS#7 padding.
Result<std::string> encryptSegment(std::string_view clear, std::string_view key, const IV& iv);

// Undoes encryptSegment with the IV of `position`.
Result<std::string> DecryptSegment(std::string_view data, std::string_view key, uint64_t position);
Result<std::string> decryptWithIV(std::string_view data, std::string_view key, const IV& iv);

// The clear bytes of the whole blocks of a segment's first part: CBC needs nothing after them,
// and no padding is there to check.
Result<std::string> decryptHead(std::string_view head, std::string_view key, const IV& iv);

// Encrypts every segment of an fMP4 rendition folder in place (several at once on several
// cores) and returns its playlist text with the key line after "#EXT-X-MAP:".
Result<std::string> EncryptFMP4(const std::string& folder, std::string_view key);

// The playlist text with the key line "key" inserted after its "#EXT-X-MAP:" line.
Result<std::string> withKeyLine(std::string_view playlist);

// Writes a clear copy of a TS segment next to it ("….plain.ts", mode 0600) and returns its path.
Result<std::string> decryptTS(const std::string& path, std::string_view key, const IV& iv);

}  // namespace tavo::transcode
