/*
 * Guesses an image's MIME type from its leading bytes by testing a fixed list of signatures in
 * order and returning the first match, or application/octet-stream when none match.
 */
#include "internal/encoder/upload/image_sniff.h"

#include <array>

namespace tavo::encoder {
namespace {

struct Pattern {
  std::string_view bytes;
  // When present, the mask has one byte per pattern byte, and each data byte is ANDed with it
  // before comparing.
  std::string_view mask;  // empty: every byte must match
  const char* type;
};

using namespace std::string_view_literals;

// The first entry that matches wins; in the webp entry, the zero mask bytes let four bytes in the
// middle take any value.
constexpr std::array kPatterns = {
    Pattern{"\x00\x00\x01\x00"sv, {}, "image/x-icon"},
    Pattern{"\x00\x00\x02\x00"sv, {}, "image/x-icon"},
    Pattern{"BM"sv, {}, "image/bmp"},
    Pattern{"GIF87a"sv, {}, "image/gif"},
    Pattern{"GIF89a"sv, {}, "image/gif"},
    Pattern{"RIFF\x00\x00\x00\x00WEBPVP"sv, "\xFF\xFF\xFF\xFF\x00\x00\x00\x00\xFF\xFF\xFF\xFF\xFF\xFF"sv,
            "image/webp"},
    Pattern{"\x89PNG\r\n\x1A\n"sv, {}, "image/png"},
    Pattern{"\xFF\xD8\xFF"sv, {}, "image/jpeg"},
};

bool matches(std::string_view data, const Pattern& p) {
  // Data shorter than a pattern never matches it.
  if (data.size() < p.bytes.size()) return false;
  for (std::size_t i = 0; i < p.bytes.size(); ++i) {
    // An empty mask compares every byte whole.
    unsigned char m = p.mask.empty() ? 0xFF : static_cast<unsigned char>(p.mask[i]);
    if ((static_cast<unsigned char>(data[i]) & m) != static_cast<unsigned char>(p.bytes[i])) return false;
  }
  return true;
}

}  // namespace

std::string sniffImageType(std::string_view bytes) {
  for (const Pattern& p : kPatterns)
    if (matches(bytes, p)) return p.type;
  // Returned for empty input and for any unmatched bytes.
  return "application/octet-stream";
}

}  // namespace tavo::encoder
