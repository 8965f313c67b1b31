/*
 * Serves the calls of remote transcoding devices and the test switches that drive them, all on the
 * DeviceBoard in DevState. A heartbeat delivers queued tasks and preview requests, the wait route
 * long-polls until something is pending, resolve answers links set by tests, source streams an
 * offered file with its own range handling and scripted cuts, stalls or wrong ranges, and preview
 * records what a device uploaded. Device routes go through apiRoute; control routes under
 * /dev/device are installed without it.
 */
#include "tools/devserver/device_routes.h"

#include <sys/stat.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <memory>
#include <thread>

#include "internal/platform/json/record_reader.h"
#include "tools/devserver/route_support.h"

namespace tavo::devserver {
namespace {

using Json = nlohmann::ordered_json;
using httplib::Request;
using httplib::Response;

// How long a long poll is held when nothing waits.
constexpr auto kPollHold = std::chrono::seconds(25);
// The wait loop checks the board every 20 ms, so a 25 s hold is about 1250 checks and a queued
// item is seen at most that late.
constexpr auto kPollStep = std::chrono::milliseconds(20);

// A missing key or a non-string value both give "", so callers treat a numeric id as absent.
std::string text(const Json& body, const char* key) {
  auto it = body.find(key);
  return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The first byte of a "bytes=N-" range, or -1 when the request asks for none.
std::int64_t rangeFrom(const Request& req) {
  // Only the open-ended form counts: "bytes=100-" gives substr(6, 3) = "100" → 100; "bytes=0-99"
  // does not end in "-" → -1; "bytes=-" gives an empty number, stoll throws → -1.
  std::string range = req.get_header_value("Range");
  if (!range.starts_with("bytes=") || !range.ends_with("-")) return -1;
  try {
    return std::stoll(range.substr(6, range.size() - 7));
  } catch (...) {
    return -1;
  }
}

// An HTTP date (IMF-fixdate) of a Unix time.
std::string httpDate(std::time_t t) {
  // If the time cannot be converted or formatted, the header value is empty.
  std::tm utc{};
  char text[40];
  if (!::gmtime_r(&t, &utc) || std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &utc) == 0)
    return {};
  return text;
}

void heartbeat(DevState& s, const Request& req, Response& res) {
  auto body = jsonBody(req);
  if (!body) return sendError(res, 400, "请求不是 JSON 对象");
  std::string id = text(*body, "id");
  // The id is checked before the disabled switch, so a body without an id still gets 400 while
  // disabled.
  if (id.empty()) return sendError(res, 400, "缺少电脑编号");
  if (s.devices.disabled()) return sendError(res, 403, "这台电脑已被管理员禁用");
  // The reply always says "disabled": false; a disabled board is signalled only by the 403 above.
  sendJSON(res, 200, s.devices.heartbeat(id, *body));
}

void wait(DevState& s, const Request& req, Response& res) {
  std::string id = req.get_param_value("id");
  auto end = std::chrono::steady_clock::now() + kPollHold;
  // Checked once before the loop so a pending item answers at once. The loop also ends when the
  // API listener stops or the client hangs up, so shutdown never waits out a held poll.
  bool pending = s.devices.pending(id);
  const int sock = s.api->socketOf(req);
  while (!pending && std::chrono::steady_clock::now() < end && !s.api->stopping() &&
         !Listener::peerGone(sock)) {
    std::this_thread::sleep_for(kPollStep);
    pending = s.devices.pending(id);
  }
  // Nothing is handed over here; the device collects it with its next heartbeat.
  sendJSON(res, 200, {{"pending", pending}});
}

void resolve(DevState& s, const Request& req, Response& res) {
  auto body = jsonBody(req);
  if (!body) return sendError(res, 400, "请求不是 JSON 对象");
  auto target = s.devices.resolve(text(*body, "task"));
  // An unknown task id answers 200 with empty url and title rather than 404.
  if (!target) return sendJSON(res, 200, {{"url", ""}, {"title", ""}});
  sendJSON(res, 200, {{"url", target->first}, {"title", target->second}});
}

void source(DevState& s, const Request& req, Response& res) {
  // The range is answered here, by the rules under test, not by the HTTP library.
  const std::int64_t from = rangeFrom(req);
  // The request is const in the handler, hence the cast; with its ranges cleared the library has
  // no range left to apply to the body given below.
  const_cast<Request&>(req).ranges.clear();
  // Only from > 0 counts as ranged, so "bytes=0-" gets a plain 200 and leaves the range faults
  // unused. The call consumes the source's faults and counts the request even if the file then
  // fails stat.
  auto src = s.devices.source(req.matches[1], from > 0);
  struct stat st {};
  if (!src || ::stat(src->Path.c_str(), &st) != 0) return sendError(res, 404, "没有这个原片");
  const std::int64_t size = st.st_size;
  // As file servers do: the time of the original, which a client may give its copy.
  res.set_header("Last-Modified", httpDate(st.st_mtime));
  std::int64_t start = 0;
  // Example: size 1000 and "bytes=400-" → 206, "bytes 400-999/1000" and 600 body bytes; with
  // WrongStart the header says 401-999 while the body still starts at 400; with IgnoreRange the
  // whole file goes out with 200.
  if (from > 0 && !src->IgnoreRange) {
    if (from >= size) return sendError(res, 416, "范围不对");
    start = from;
    std::int64_t named = src->WrongStart ? start + 1 : start;
    res.status = 206;
    res.set_header("Content-Range", "bytes " + std::to_string(named) + "-" + std::to_string(size - 1) + "/" +
                                        std::to_string(size));
  } else {
    res.status = 200;
  }
  // Everything the provider needs is captured by value, since it runs after this handler returns;
  // the stream and the counter are shared pointers.
  auto in = std::make_shared<std::ifstream>(src->Path, std::ios::binary);
  const std::int64_t cut = src->CutAfter;
  const bool stall = src->Stall;
  // Snapshot of the request count; a stalled reply ends once a later request for the same source
  // raises it.
  const int askedNow = *src->Asked;
  auto asked = src->Asked;
  const int sock = s.api->socketOf(req);
  res.set_content_provider(static_cast<std::size_t>(size - start), "application/octet-stream",
                           [in, start, cut, stall, askedNow, asked, sock](
                               std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                             // offset counts this reply's body bytes, so CutAfter is measured from
                             // start, not from the file's first byte. A stall waits at most 600 ×
                             // 50 ms = 30 s; either way returning false ends the connection.
                             if (cut > 0 && static_cast<std::int64_t>(offset) >= cut) {
                               // Silent until the client asks again or is gone.
                               for (int i = 0;
                                    stall && i < 600 && *asked == askedNow && !Listener::peerGone(sock); ++i)
                                 std::this_thread::sleep_for(std::chrono::milliseconds(50));
                               return false;
                             }
                             // Chunks of at most 64 KiB, clamped to the cut: cut 100000 sends
                             // 65536, then 34464, and the third call at offset 100000 stops.
                             std::size_t want = std::min<std::size_t>(length, 64 << 10);
                             if (cut > 0)
                               want = std::min<std::size_t>(want, static_cast<std::size_t>(cut) - offset);
                             std::string buf(want, '\0');
                             in->seekg(start + static_cast<std::int64_t>(offset));
                             in->read(buf.data(), static_cast<std::streamsize>(want));
                             // A short read, e.g. a file that shrank after stat, ends the reply.
                             if (in->gcount() <= 0) return false;
                             return sink.write(buf.data(), static_cast<std::size_t>(in->gcount()));
                           });
}

void preview(DevState& s, const Request& req, Response& res) {
  ReceivedPreview p;
  p.Device = req.get_param_value("id");
  p.File = req.get_param_value("file");
  p.Error = req.get_param_value("error");
  p.Bytes = static_cast<std::int64_t>(req.body.size());
  // Only the size and up to 16 leading bytes are kept, not the body.
  p.Head = req.body.substr(0, 16);
  s.devices.addPreview(std::move(p));
  sendJSON(res, 200, {{"ok", true}});
}

// {"device": id, "task": {…}, "resolve": {"url", "title"}} or {"device": id, "tasks": [{…}, …]}.
void queueTask(DevState& s, const Request& req, Response& res) {
  auto body = jsonBody(req);
  if (!body) return sendError(res, 400, "请求不是 JSON 对象");
  // A "tasks" array takes precedence: any "task" and "resolve" in the same body are ignored, and
  // its elements are queued without checking they are objects.
  if (auto list = body->find("tasks"); list != body->end() && list->is_array()) {
    s.devices.queueTasks(text(*body, "device"), list->get<std::vector<Json>>());
    return sendJSON(res, 200, Json::object());
  }
  if (!body->contains("task") || !(*body)["task"].is_object())
    return sendError(res, 400, "需要 {\"task\":{…}}");
  Json task = (*body)["task"];
  // The resolve answer is keyed by the task's own "id"; a task without one registers under "".
  if (auto r = body->find("resolve"); r != body->end() && r->is_object())
    s.devices.setResolve(text(task, "id"), text(*r, "url"), text(*r, "title"));
  s.devices.queueTask(text(*body, "device"), std::move(task));
  sendJSON(res, 200, Json::object());
}

}  // namespace

void installDeviceRoutes(httplib::Server& server, DevState& s) {
  // The Caller that apiRoute passes is unused by every device route.
  server.Post("/api/device/heartbeat", apiRoute(s, [&s](const Request& req, Response& res, const Caller&) {
                heartbeat(s, req, res);
              }));
  server.Get("/api/device/wait",
             apiRoute(s, [&s](const Request& req, Response& res, const Caller&) { wait(s, req, res); }));
  server.Post("/api/device/resolve",
              apiRoute(s, [&s](const Request& req, Response& res, const Caller&) { resolve(s, req, res); }));
  // Only lowercase letters and digits match as the source id; other ids get no route here.
  server.Get(R"(/api/device/source/([a-z0-9]+))",
             apiRoute(s, [&s](const Request& req, Response& res, const Caller&) { source(s, req, res); }));
  server.Put("/api/device/preview",
             apiRoute(s, [&s](const Request& req, Response& res, const Caller&) { preview(s, req, res); }));
}

void installDeviceControlRoutes(httplib::Server& server, DevState& s) {
  // Control routes skip apiRoute, so none of its handling applies to them.
  server.Get("/dev/device",
             [&s](const Request&, Response& res) { sendJSON(res, 200, s.devices.describe()); });
  server.Post("/dev/device/tasks", [&s](const Request& req, Response& res) { queueTask(s, req, res); });
  server.Post("/dev/device/previews", [&s](const Request& req, Response& res) {
    auto body = jsonBody(req);
    if (!body) return sendError(res, 400, "请求不是 JSON 对象");
    s.devices.queuePreview(text(*body, "device"), text(*body, "file"));
    sendJSON(res, 200, Json::object());
  });
  server.Post("/dev/device/sources", [&s](const Request& req, Response& res) {
    auto body = jsonBody(req);
    DeviceSource src;
    // decode returns an error value that tests true on failure; vid is read from the body
    // separately because DeviceSource has no vid field.
    if (!body || json::decode(*body, src)) return sendError(res, 400, "需要 {\"vid\":…,\"path\":…}");
    s.devices.addSource(text(*body, "vid"), std::move(src));
    sendJSON(res, 200, Json::object());
  });
  server.Post("/dev/device/disable", [&s](const Request& req, Response& res) {
    auto body = jsonBody(req);
    // A missing or non-JSON body disables; only {"disabled": false} enables again.
    s.devices.setDisabled(!body || body->value("disabled", true));
    sendJSON(res, 200, Json::object());
  });
}

}  // namespace tavo::devserver
