/*
 * Uploads a poster image for a registered video. The file is size-checked with stat, read whole,
 * typed by its leading bytes and PUT to the video's poster path with the client's credentials and
 * a 120-second deadline. A 2xx reply is success and 403 gets a fixed permission message. Any other
 * status yields the reply's JSON "error" text when there is one, else the status number.
 */
#include "internal/encoder/upload/poster.h"

#include <sys/stat.h>

#include <fstream>
#include <iterator>

#include "internal/encoder/server/job_endpoints.h"
#include "internal/encoder/upload/image_sniff.h"
#include "internal/platform/json/record_reader.h"

namespace tavo::encoder {
namespace {

// Only the "error" field of a failure reply is read; fields() hands each key and its member to the
// decoder's visitor.
struct PosterReply {
  std::string Error;

  template <class F>
  void fields(F& f) {
    f("error", Error);
  }
};

}  // namespace

Error uploadPoster(const Context::Ptr& ctx, const Client& client, const std::string& vid,
                   const std::string& image) {
  struct stat st {};
  // Any stat failure is reported as a missing file.
  if (::stat(image.c_str(), &st) != 0) return tavo::Error("找不到图片文件");
  // The size is checked before reading, so an oversized image is never loaded; exactly
  // kMaxImageBytes passes and one byte more fails.
  if (st.st_size > kMaxImageBytes) return tavo::Error(std::string(kImageTooLarge));
  std::ifstream in(image, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // EOF is the normal end of reading to the last byte; any other bad stream state counts as a read
  // failure.
  if (!in.good() && !in.eof()) return tavo::Error("读取图片文件失败: " + image);

  Result<std::string> path = videoPath("/api/videos/", vid, "poster");
  if (!path) return path.error();
  http::HttpRequest req;
  req.method = "PUT";
  req.url = client.url(*path);
  // The type comes from the bytes, not the file extension, and is octet-stream when no signature
  // matches.
  req.headers.set("Content-Type", sniffImageType(bytes));
  client.auth(req.headers);
  req.body = http::RequestBody::fromString(std::move(bytes));
  req.maxBodyBytes = 1 << 20;
  req.truncateBody = true;

  Result<http::HttpResponse> reply =
      client.HTTP->send(Context::withTimeout(ctx, std::chrono::seconds(120)), req);
  if (!reply) return connectFailed(reply.error());
  int status = reply->status;
  if (status >= 200 && status <= 299) return {};
  if (status == 403) return tavo::Error("这个账号没有“海报 / 封面 / 字幕”权限");
  PosterReply body;
  (void)json::decodeText(reply->body, body);
  if (!body.Error.empty()) return tavo::Error(body.Error);
  return tavo::Error("服务器返回 " + std::to_string(status));
}

}  // namespace tavo::encoder
