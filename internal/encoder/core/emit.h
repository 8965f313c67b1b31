#pragma once

#include <functional>

#include <nlohmann/json.hpp>

namespace tavo::encoder {

// One event: a JSON object holding "event"; keys are kept in ascending byte order.
using Event = nlohmann::json;

// The event callback every producer of events receives.
using Emit = std::function<void(const Event&)>;

}  // namespace tavo::encoder
