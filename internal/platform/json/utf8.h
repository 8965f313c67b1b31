#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavo {

// Length of the valid UTF-8 sequence that starts at s[i], or 0 when the byte there starts none
// (overlong forms, surrogates and values above U+10FFFF are invalid).
std::size_t utf8SequenceLength(std::string_view s, std::size_t i);

// Appends the character that starts at s[i], or U+FFFD when the byte there starts no valid
// sequence; returns the number of bytes taken from s.
std::size_t appendUtf8Char(std::string& out, std::string_view s, std::size_t i);

// The text with every byte that belongs to no valid UTF-8 sequence replaced by U+FFFD,
// one replacement per bad byte; valid text comes back unchanged.
std::string sanitizeUtf8(std::string_view s);

}  // namespace tavo
