/*
 * Provides the helpers that the dev server's routes share: JSON answers, body parsing, timed
 * holds, and apiRoute, the wrapper every API handler runs through. apiRoute logs each request
 * once, takes at most one matching fault from the plan and lets that fault decide whether the real
 * handler runs at all.
 */
#include "tools/devserver/route_support.h"

#include <thread>

#include "internal/platform/json/json_reader.h"
#include "internal/platform/json/json_writer.h"

namespace tavo::devserver {

void sendJSON(httplib::Response& res, int status, const nlohmann::ordered_json& body) {
  res.status = status;
  Result<std::string> text = json::encode(body);
  // If encoding fails the answer keeps the given status, with "{}" as its body.
  res.set_content(text ? *text : std::string("{}"), "application/json");
}

void sendError(httplib::Response& res, int status, const std::string& message) {
  sendJSON(res, status, {{"error", message}});
}

std::optional<nlohmann::ordered_json> jsonBody(const httplib::Request& req) {
  Result<nlohmann::ordered_json> tree = json::parse(req.body);
  // A body that parses but is not an object, such as an array, counts as no body.
  if (!tree || !tree->is_object()) return std::nullopt;
  return std::move(*tree);
}

void holdBack(const Listener* listener, const httplib::Request& req, std::int64_t ms) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  // Without a listener the socket is -1 and only the clock ends the loop; each pass sleeps 10 ms,
  // so a stop or a departed peer ends the hold within about that.
  const int sock = listener ? listener->socketOf(req) : -1;
  while (std::chrono::steady_clock::now() < end && !(listener && listener->stopping()) &&
         !(listener && Listener::peerGone(sock)))
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void answerFault(httplib::Response& res, const Fault& fault) {
  // "unauthorized" ignores fault.Status and always answers 401.
  if (fault.Action == "unauthorized") return sendError(res, 401, "登录已过期");
  res.status = fault.Status;
  if (fault.Body.empty())
    sendError(res, fault.Status, "故障演练：" + std::to_string(fault.Status));
  else
    res.set_content(fault.Body, "application/json");
}

httplib::Server::Handler apiRoute(DevState& state, ApiHandler handler) {
  return [&state, handler](const httplib::Request& req, httplib::Response& res) {
    // Status is filled in at the end; the body size is recorded even when no handler reads the
    // body.
    LoggedRequest entry{"api", req.method, req.path, 0, static_cast<std::int64_t>(req.body.size()), "", ""};
    std::optional<Caller> caller = state.accounts.identify(req);
    if (caller) entry.Auth = caller->how;
    std::optional<Fault> fault = state.faults.take(req.method, req.path);
    bool closed = false;
    if (fault) entry.Fault = fault->Action;

    if (fault && (fault->Action == "fail" || fault->Action == "unauthorized")) {
      answerFault(res, *fault);
    } else if (fault && (fault->Action == "close" || fault->Action == "stall")) {
      // "close" drops the connection at once; "stall" holds for DelayMs first. Either way the
      // entry is logged with status 0.
      if (fault->Action == "stall") holdBack(state.api, req, fault->DelayMs);
      state.api->dropConnection(req);
      closed = true;
    } else if (fault && fault->Action == "drop") {
      // "drop" answers 200 with an empty object and never runs the handler.
      sendJSON(res, 200, nlohmann::ordered_json::object());
    } else {
      // "delay" holds first, then applies the usual login check and handler.
      if (fault && fault->Action == "delay") holdBack(state.api, req, fault->DelayMs);
      if (!caller)
        sendError(res, 401, "未登录或登录已过期");
      else
        handler(req, res, *caller);
    }
    entry.Status = closed ? 0 : res.status;
    state.log.add(std::move(entry));
  };
}

}  // namespace tavo::devserver
