#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavo::process {

// The end of a program's output for an error text: trimmed of Unicode white space and, when
// longer than `limit` bytes, "…" followed by its last bytes, cut on a UTF-8 boundary.
std::string outputTail(std::string_view text, std::size_t limit);

}  // namespace tavo::process
