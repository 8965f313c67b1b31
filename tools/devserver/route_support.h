#pragma once

#include <functional>
#include <optional>
#include <string>

#include <httplib.h>
#include <nlohmann/json.hpp>

#include "tools/devserver/dev_state.h"

namespace tavo::devserver {

using ApiHandler = std::function<void(const httplib::Request&, httplib::Response&, const Caller&)>;

// An API route: the caller must be known (else 401), the fault plan and the request log apply.
httplib::Server::Handler apiRoute(DevState& state, ApiHandler handler);

void sendJSON(httplib::Response& res, int status, const nlohmann::ordered_json& body);
void sendError(httplib::Response& res, int status, const std::string& message);
// The request body as a JSON object, or nothing (the caller answers 400).
std::optional<nlohmann::ordered_json> jsonBody(const httplib::Request& req);
// Sleeps `ms` in small steps, ending early when the listener stops or the request's client has
// gone (so a stopped client leaves nothing of its own running here for long).
void holdBack(const Listener* listener, const httplib::Request& req, std::int64_t ms);
// Answers a "fail" or "unauthorized" fault.
void answerFault(httplib::Response& res, const Fault& fault);

}  // namespace tavo::devserver
