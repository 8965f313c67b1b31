/*
 * Wraps each job endpoint as one call on Client: it builds the path, shapes the JSON body and
 * decodes the reply into its record. Video actions go through videoPath so the id stays a single
 * escaped segment. Bodies built from a record or the precheck form pass through sortedBody, so
 * their top-level keys go out in byte order. Calls whose reply is never read (confirm, the
 * release, abort) pass nullptr as the reply target. The watermark download maps a too-large error
 * to the fixed image-size text.
 */
#include "internal/encoder/server/job_endpoints.h"

#include <map>

#include "internal/encoder/server/download.h"
#include "internal/platform/base/url_escape.h"
#include "internal/platform/http/http_error.h"
#include "internal/platform/json/record_writer.h"

namespace tavo::encoder {

Result<std::string> videoPath(std::string_view prefix, const std::string& vid, std::string_view action) {
  // pathEscape keeps dots as they are, so "." and ".." would become directory steps and are
  // refused here. For example, "v1" gives "/api/local/v1/sign".
  if (vid.empty() || vid == "." || vid == "..") return Error("服务器返回的视频编号不合法");
  return std::string(prefix) + pathEscape(vid) + "/" + std::string(action);
}

nlohmann::ordered_json sortedBody(const nlohmann::ordered_json& object) {
  // std::map orders keys by byte comparison; the pointers refer into `object`, which outlives the
  // loop below.
  std::map<std::string, const nlohmann::ordered_json*> keys;
  for (const auto& [k, v] : object.items()) keys[k] = &v;
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  // Inserting into an ordered_json in map order fixes the output key order.
  for (const auto& [k, v] : keys) out[k] = *v;
  return out;
}

Result<ServerConfig> fetchSettings(const Context::Ptr& ctx, const Client& client) {
  ServerConfig config;
  Error e =
      client.Do(ctx, "GET", "/api/local/config", std::nullopt, [&config](std::string_view reply) -> Error {
        Result<ServerConfig> decoded = decodeServerConfig(reply);
        if (!decoded) return Error::wrap("服务器的回复看不懂: ", decoded.error());
        config = std::move(*decoded);
        return {};
      });
  if (e) return e;
  return config;
}

Error downloadWatermark(const Context::Ptr& ctx, const Client& client, const std::string& dest) {
  Error e = download(ctx, client, "/api/local/watermark", dest, kMaxImageBytes);
  // Replaces the download's byte-count text with the fixed image-size text; any other error passes
  // through unchanged.
  if (const auto* h = e.find<http::HttpError>(); h && h->kind == http::HttpError::Kind::kTooLarge)
    return Error(std::string(kImageTooLarge));
  return e;
}

Result<ParseReply> parseLink(const Context::Ptr& ctx, const Client& client, const std::string& link) {
  ParseReply reply;
  if (Error e = client.Do(ctx, "POST", "/api/local/parse", nlohmann::ordered_json{{"url", link}}, reply))
    return e;
  return reply;
}

nlohmann::ordered_json precheckBody(const PrecheckForm& form, PrecheckKind kind) {
  nlohmann::ordered_json body = {{"fingerprint", form.Fingerprint},
                                 {"size", form.Size},
                                 {"duration", form.Duration},
                                 {"title", form.Title},
                                 {"client_id", form.ClientID}};
  // The check adds client_name and force, and the renewal adds client_name and renew. The release
  // sends only the shared fields plus release.
  switch (kind) {
    case PrecheckKind::kCheck:
      body["client_name"] = form.ClientName;
      body["force"] = form.Force;
      break;
    case PrecheckKind::kRenew:
      body["client_name"] = form.ClientName;
      body["renew"] = true;
      break;
    case PrecheckKind::kRelease:
      body["release"] = true;
      break;
  }
  return sortedBody(body);
}

Result<PrecheckReply> precheck(const Context::Ptr& ctx, const Client& client, const PrecheckForm& form,
                               PrecheckKind kind) {
  PrecheckReply reply;
  Body body = precheckBody(form, kind);
  // The release's reply is never decoded, so `reply` stays empty and is returned as is.
  Error e = kind == PrecheckKind::kRelease ? client.Do(ctx, "POST", "/api/local/precheck", body, nullptr)
                                           : client.Do(ctx, "POST", "/api/local/precheck", body, reply);
  if (e) return e;
  return reply;
}

Result<SlotsReply> registerVideo(const Context::Ptr& ctx, const Client& client,
                                 const Registration& registration) {
  SlotsReply reply;
  if (Error e = client.Do(ctx, "POST", "/api/local/init", sortedBody(json::toJson(registration)), reply))
    return e;
  return reply;
}

Error confirmVideo(const Context::Ptr& ctx, const Client& client, const std::string& vid) {
  Result<std::string> path = videoPath("/api/local/", vid, "sign");
  if (!path) return path.error();
  // Only the status counts: an empty or unreadable 2xx reply still confirms the registration.
  return client.Do(ctx, "POST", *path, nlohmann::ordered_json::object(), nullptr);
}

Result<std::vector<uploadURL>> signPaths(const Context::Ptr& ctx, const Client& client,
                                         const std::string& vid, const std::vector<std::string>& paths) {
  Result<std::string> path = videoPath("/api/local/", vid, "sign");
  if (!path) return path.error();
  SlotsReply reply;
  // This is the same sign endpoint as confirmVideo, but here the paths are sent and the reply's
  // upload slots are read; the VID in that reply is dropped.
  if (Error e = client.Do(ctx, "POST", *path, nlohmann::ordered_json{{"paths", paths}}, reply)) return e;
  return std::move(reply.Uploads);
}

Result<CompleteReply> completeVideo(const Context::Ptr& ctx, const Client& client, const std::string& vid,
                                    const Completion& completion) {
  Result<std::string> path = videoPath("/api/local/", vid, "complete");
  if (!path) return path.error();
  CompleteReply reply;
  if (Error e = client.Do(ctx, "POST", *path, sortedBody(json::toJson(completion)), reply)) return e;
  return reply;
}

void abortVideo(const Client& client, const std::string& vid) {
  Result<std::string> path = videoPath("/api/local/", vid, "abort");
  // An unusable id skips the abort without any error.
  if (!path) return;
  auto ctx = Context::withTimeout(Context::background(), std::chrono::seconds(30));
  (void)client.Do(ctx, "POST", *path, std::nullopt, nullptr);
}

}  // namespace tavo::encoder
