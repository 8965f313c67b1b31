/*
 * Installs the uploader's account endpoints on the HTTP server, working against the shared
 * DevState. Login checks the posted name and password against the configured accounts and returns
 * that account's fixed session as a cookie. /api/me and /api/categories go through apiRoute, which
 * supplies the Caller. Login and logout are wrapped by openRoute, which only adds a log entry
 * after the handler has answered.
 */
#include "tools/devserver/account_routes.h"

#include <openssl/crypto.h>

#include "tools/devserver/route_support.h"

namespace tavo::devserver {
namespace {

using httplib::Request;
using httplib::Response;
using Json = nlohmann::ordered_json;

bool samePassword(const std::string& a, const std::string& b) {
  // An empty stored password never matches, so an account without one cannot log in even with an
  // empty password. Lengths are compared first because CRYPTO_memcmp needs equal lengths; it takes
  // the same time wherever the bytes differ.
  return !a.empty() && a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// Accounts without a password cannot log in; their session still works for the encoder.
void login(DevState& s, const Request& req, Response& res) {
  std::optional<Json> body = jsonBody(req);
  if (!body) return sendError(res, 400, "请求格式不对");
  const std::string name = body->value("username", "");
  const std::string password = body->value("password", "");
  for (const Account& a : s.config.Accounts) {
    // Accounts without a session are skipped, since there would be no cookie to set; the first
    // account matching name and password wins.
    if (a.Name != name || a.Session.empty() || !samePassword(a.Password, password)) continue;
    res.set_header("Set-Cookie", "tavo_session=" + a.Session + "; Path=/; HttpOnly; SameSite=Lax");
    return sendJSON(res, 200, Json::object());
  }
  sendError(res, 401, "用户名或密码错误");
}

void me(Response& res, const Caller& caller) {
  // role_name is always null in this reply.
  sendJSON(
      res, 200,
      {{"username", caller.account->Name}, {"role_name", nullptr}, {"perms", caller.account->Permissions}});
}

// Login and logout need no caller; they are logged like the other API requests.
httplib::Server::Handler openRoute(DevState& s, std::function<void(const Request&, Response&)> handler) {
  return [&s, handler](const Request& req, Response& res) {
    handler(req, res);
    // Logged after the handler runs so the entry records the status it set.
    s.log.add({"api", req.method, req.path, res.status, static_cast<std::int64_t>(req.body.size()), "", ""});
  };
}

}  // namespace

void installAccountRoutes(httplib::Server& server, DevState& s) {
  server.Post("/api/login", openRoute(s, [&s](const Request& req, Response& res) { login(s, req, res); }));
  server.Get("/api/me", apiRoute(s, [](const Request&, Response& res, const Caller& c) { me(res, c); }));
  server.Get("/api/categories", apiRoute(s, [&s](const Request&, Response& res, const Caller&) {
               sendJSON(res, 200, {{"items", s.config.Categories}});
             }));
  // The uploader ignores the outcome; sessions are fixed by the configuration.
  server.Post("/api/logout",
              openRoute(s, [](const Request&, Response& res) { sendJSON(res, 200, Json::object()); }));
}

}  // namespace tavo::devserver
