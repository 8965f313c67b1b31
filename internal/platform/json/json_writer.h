#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "internal/platform/base/result.h"

namespace tavo::json {

// Compact JSON text of a tree, written the way every reader of this program's output expects:
// object keys in the tree's own order (sorted for nlohmann::json, insertion order for
// ordered_json); "<", ">", "&", U+2028 and U+2029 escaped; each invalid UTF-8 byte written as
// U+FFFD; numbers in the shortest text that reads back to the same value, with an exponent only
// below 1e-6 or from 1e21 on, and whole values without a fraction.
// A NaN or infinite number fails the whole text.
Result<std::string> encode(const nlohmann::json& value);
Result<std::string> encode(const nlohmann::ordered_json& value);

}  // namespace tavo::json
