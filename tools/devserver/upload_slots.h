#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "tools/devserver/dev_state.h"

namespace tavo::devserver {

// The content type a slot asks for, by the file's extension.
std::string contentTypeFor(const std::string& path);
// One upload slot {"path","url","method","headers"} for a registered file, in the configured mode.
nlohmann::ordered_json uploadSlot(DevState& state, const std::string& vid, const std::string& path);

}  // namespace tavo::devserver
