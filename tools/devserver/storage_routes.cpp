/*
 * Receives uploaded package files, either on the storage listener behind a signed query or on the
 * API listener behind a session; both paths run receive, each with its own Permit. receive logs
 * each request once through finish, applies any fault it takes, and refuses unless the video is
 * uploading and the path is registered. It then streams the body into a uniquely named .incoming
 * file and renames it over the target only when the byte count matches the registered size and the
 * video still takes uploads. While the body is read, the file's Received is -1.
 */
#include "tools/devserver/storage_routes.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <utility>

#include "tools/devserver/route_support.h"
#include "tools/devserver/upload_slots.h"

namespace tavo::devserver {
namespace {

using httplib::ContentReader;
using httplib::Request;
using httplib::Response;

// The deleter closes the file on every return path, early returns included.
struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// Names the files of uploads under way apart.
std::atomic<std::uint64_t> incomingCount{0};

// Reads the body to its end; each chunk goes to `sink` (which may be null).
std::int64_t drain(const ContentReader& reader, std::FILE* sink) {
  // n counts every chunk offered, so it can exceed what reached the sink when a write falls short
  // and the lambda returns false.
  std::int64_t n = 0;
  reader([&](const char* data, size_t len) {
    n += static_cast<std::int64_t>(len);
    return !sink || std::fwrite(data, 1, len, sink) == len;
  });
  return n;
}

// Who may upload: a valid signature (storage) or a known caller owning the video (server path).
using Permit =
    std::function<bool(const Request&, Response&, const std::string& vid, const std::string& path)>;

void receive(DevState& s, Listener* listener, const char* name, const Permit& permit, const Request& req,
             Response& res, const ContentReader& reader) {
  LoggedRequest entry{name, req.method, req.path, 0, 0, "", ""};
  if (std::optional<Caller> c = s.accounts.identify(req)) entry.Auth = c->how;
  std::string vid = req.matches[1], path = req.matches[2];
  std::optional<Fault> fault = s.faults.take(req.method, req.path);
  if (fault) entry.Fault = fault->Action;
  auto finish = [&](bool closed) {
    entry.Status = closed ? 0 : res.status;
    s.log.add(std::move(entry));
  };

  // "close" and "stall" leave the body unread, drop the connection and log status 0; a stall
  // without a DelayMs holds for 60 seconds.
  if (fault && (fault->Action == "close" || fault->Action == "stall")) {
    if (fault->Action == "stall") holdBack(listener, req, fault->DelayMs > 0 ? fault->DelayMs : 60000);
    listener->dropConnection(req);
    return finish(true);
  }
  if (fault && (fault->Action == "fail" || fault->Action == "unauthorized")) {
    // Each refusal still drains the body, so the logged Bytes show what the client sent.
    entry.Bytes = drain(reader, nullptr);
    answerFault(res, *fault);
    return finish(false);
  }
  std::optional<Video> v = s.store.get(vid);
  // v is a snapshot; the checks that must see the current Status re-read it through with below.
  if (!v || v->Status != "uploading" || !v->Files.contains(path)) {
    entry.Bytes = drain(reader, nullptr);
    sendError(res, 404, "没有这个上传位置");
    return finish(false);
  }
  if (!permit(req, res, vid, path)) {
    entry.Bytes = drain(reader, nullptr);
    return finish(false);
  }

  // With KeepFiles off or a "drop" fault nothing is written to disk, though the body is still read
  // and counted.
  bool keep = s.config.KeepFiles && !(fault && fault->Action == "drop");
  std::unique_ptr<std::FILE, FileCloser> out;
  // An upload lands beside its file and replaces it whole, and only while the video takes uploads:
  // once the check has closed its slots, an upload still under way changes nothing it reads.
  const std::string file = s.store.fileOnDisk(vid, path);
  const std::string incoming = file + ".incoming-" + std::to_string(++incomingCount);
  if (keep) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    out.reset(std::fopen(incoming.c_str(), "wb"));
    if (!out) {
      entry.Bytes = drain(reader, nullptr);
      sendError(res, 500, "存储写不进去");
      return finish(false);
    }
    std::setvbuf(out.get(), nullptr, _IOFBF, 1 << 20);
  }
  std::int64_t before = -1;
  // Received is -1 for the duration of the upload; the earlier value is kept in before so it can
  // be restored.
  s.store.with(vid, [&](Video& stored) { before = std::exchange(stored.Files[path].Received, -1); });
  entry.Bytes = drain(reader, out.get());
  // With no file open, written starts true; otherwise a failed flush makes it false. The file is
  // closed before any rename.
  bool written = !out || std::fflush(out.get()) == 0;
  out.reset();
  // "delay" holds after the body is read and before the answer is chosen.
  if (fault && fault->Action == "delay") holdBack(listener, req, fault->DelayMs);

  std::int64_t want = v->Files.at(path).Size;
  bool open = true;
  if (keep) {
    s.store.with(vid, [&](Video& stored) {
      open = stored.Status == "uploading";
      // The rename needs a successful flush, an open video and the exact size. Example: want 1000
      // and 990 bytes received leaves the old file in place, and the temporary file is removed.
      written = written && open && entry.Bytes == want && std::rename(incoming.c_str(), file.c_str()) == 0;
      if (!open) stored.Files[path].Received = before;  // what was there stays, whole
    });
    if (!written) std::remove(incoming.c_str());
  }
  // The answers come in this order: a closed video gets 404; a right-sized body that could not be
  // stored gets 500; a wrong size gets 400 naming both counts. Only the last branch marks the file
  // received.
  if (!open) {
    sendError(res, 404, "没有这个上传位置");
  } else if (!written && entry.Bytes == want) {
    sendError(res, 500, "存储写不进去");
  } else if (entry.Bytes != want) {
    sendError(res, 400, "大小不对：登记 " + std::to_string(want) + "，收到 " + std::to_string(entry.Bytes));
  } else {
    // A "drop" fault answers 200 but leaves Received at -1.
    if (!(fault && fault->Action == "drop"))
      s.store.with(vid, [&](Video& stored) { stored.Files[path].Received = entry.Bytes; });
    res.status = 200;
  }
  finish(false);
}

void install(httplib::Server& server, const std::string& pattern, DevState& s, Listener*& listener,
             const char* name, Permit permit) {
  // listener is captured as a reference to the pointer, so the handler uses whichever Listener* is
  // set when a request arrives.
  auto handler = [&s, &listener, name, permit](const Request& req, Response& res,
                                               const ContentReader& reader) {
    receive(s, listener, name, permit, req, res, reader);
  };
  // PUT and POST reach the same handler.
  server.Put(pattern, handler);
  server.Post(pattern, handler);
}

}  // namespace

void installStorageRoutes(httplib::Server& server, DevState& s) {
  install(server, R"(/u/([^/]+)/(.+))", s, s.storage, "storage",
          [&s](const Request& req, Response& res, const std::string& vid, const std::string& path) {
            // The grant takes the request's own method and Content-Type, so a signature made for
            // PUT with video/mp2t fails for POST or for another type.
            SlotGrant grant{req.method, vid, path, req.get_header_value("Content-Type")};
            if (s.signer.valid(grant, req.get_param_value("expires"), req.get_param_value("gen"),
                               req.get_param_value("sig")))
              return true;
            sendError(res, 403, "签名无效或已过期");
            return false;
          });
}

void installServerUploadRoutes(httplib::Server& server, DevState& s) {
  install(server, R"(/api/local/([^/]+)/upload/(.+))", s, s.api, "api",
          [&s](const Request& req, Response& res, const std::string& vid, const std::string&) {
            // The file path is not checked here: any registered file of a video the caller owns
            // may be sent. An unknown video and another owner's video both answer 404.
            std::optional<Caller> caller = s.accounts.identify(req);
            if (!caller) {
              sendError(res, 401, "未登录或登录已过期");
              return false;
            }
            std::optional<Video> v = s.store.get(vid);
            if (v && v->Owner == caller->account->Name) return true;
            sendError(res, 404, "没有这个视频");
            return false;
          });
}

}  // namespace tavo::devserver
