/*
 * Installs the /dev/ endpoints that inspect and steer the development server. They read and clear
 * the request log, add, list and clear injected faults, and switch session and upload-slot expiry.
 * They also stop and restart the storage listener, list registered videos and record fingerprints
 * as already in the library. Each handler acts directly on one part of the shared DevState and
 * answers with JSON, an empty object when there is nothing to report.
 */
#include "tools/devserver/control_routes.h"

#include <algorithm>

#include "internal/platform/json/record_reader.h"
#include "internal/platform/json/record_writer.h"
#include "tools/devserver/route_support.h"

namespace tavo::devserver {
namespace {

using Json = nlohmann::ordered_json;
using httplib::Request;
using httplib::Response;

void ok(Response& res) {
  sendJSON(res, 200, Json::object());
}

void addFaults(DevState& s, const Request& req, Response& res) {
  auto body = jsonBody(req);
  if (!body) return sendError(res, 400, "请求不是 JSON 对象");
  std::vector<Fault> faults;
  // A body with a faults array adds several faults; otherwise the body itself is one fault.
  // Everything is decoded before anything is added, so a bad entry adds none.
  if (body->contains("faults")) {
    if (Error e = json::decode((*body)["faults"], faults)) return sendError(res, 400, e.message());
  } else {
    Fault one;
    if (Error e = json::decode(*body, one)) return sendError(res, 400, e.message());
    faults.push_back(std::move(one));
  }
  for (Fault& f : faults) s.faults.add(std::move(f));
  ok(res);
}

}  // namespace

void installControlRoutes(httplib::Server& server, DevState& s) {
  server.Get("/dev/log", [&s](const Request&, Response& res) {
    sendJSON(res, 200, {{"requests", json::toJson(s.log.list())}});
  });
  server.Delete("/dev/log", [&s](const Request&, Response& res) {
    s.log.clear();
    ok(res);
  });
  // This request's own connection left out: both are 0 once a stopped client's requests have all
  // been answered.
  server.Get("/dev/connections", [&s](const Request&, Response& res) {
    // One is subtracted for the API connection carrying this request, clamped so the count never
    // goes below zero.
    sendJSON(res, 200,
             {{"api", std::max(0, s.api->openConnections() - 1)}, {"storage", s.storage->openConnections()}});
  });
  server.Get("/dev/faults", [&s](const Request&, Response& res) {
    sendJSON(res, 200, {{"faults", json::toJson(s.faults.list())}});
  });
  server.Post("/dev/faults", [&s](const Request& req, Response& res) { addFaults(s, req, res); });
  server.Delete("/dev/faults", [&s](const Request&, Response& res) {
    s.faults.clear();
    ok(res);
  });
  server.Post("/dev/session/expire", [&s](const Request&, Response& res) {
    s.accounts.expire(true);
    ok(res);
  });
  server.Post("/dev/session/restore", [&s](const Request&, Response& res) {
    s.accounts.expire(false);
    ok(res);
  });
  server.Post("/dev/slots/expire", [&s](const Request&, Response& res) {
    // Acts on the slot URLs issued so far.
    s.signer.revokeAll();
    ok(res);
  });
  // The storage's own stop would wait for this very request's thread only if it ran there; it
  // runs on the API listener, so both switches are safe.
  server.Post("/dev/storage/stop", [&s](const Request&, Response& res) {
    s.storage->stop();
    ok(res);
  });
  server.Post("/dev/storage/start", [&s](const Request&, Response& res) {
    // A failed restart is answered with 500 and the error's message.
    if (Error e = s.storage->start()) return sendError(res, 500, e.message());
    ok(res);
  });
  server.Get("/dev/videos", [&s](const Request&, Response& res) {
    Json list = Json::array();
    for (const Video& v : s.store.all()) list.push_back(v.describe());
    sendJSON(res, 200, {{"videos", list}});
  });
  server.Post("/dev/library", [&s](const Request& req, Response& res) {
    auto body = jsonBody(req);
    if (!body) return sendError(res, 400, "请求不是 JSON 对象");
    // Missing fingerprint or title fields are passed on as empty strings.
    s.duplicates.keep(body->value("fingerprint", ""), body->value("title", ""));
    ok(res);
  });
}

}  // namespace tavo::devserver
