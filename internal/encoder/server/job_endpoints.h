#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "internal/encoder/server/client.h"
#include "internal/encoder/server/job_requests.h"
#include "internal/encoder/server/server_config.h"

namespace tavo::encoder {

// The server path of one video's action: the id goes in as one escaped path segment, and an
// id that could not name a video ("", ".", "..") is refused.
Result<std::string> videoPath(std::string_view prefix, const std::string& vid, std::string_view action);

// A JSON object with the top-level keys in ascending byte order (nested values keep theirs).
nlohmann::ordered_json sortedBody(const nlohmann::ordered_json& object);

// The largest image a job moves to or from the server (the poster it uploads, the watermark it
// downloads), and the text of one over that size.
inline constexpr std::int64_t kMaxImageBytes = std::int64_t{10} << 20;
inline constexpr std::string_view kImageTooLarge = "图片超过 10MB";

// The job's calls to the server; none retries.
Result<ServerConfig> fetchSettings(const Context::Ptr& ctx, const Client& client);
// Into `dest`, at most kMaxImageBytes (a longer image fails with kImageTooLarge and leaves no file).
Error downloadWatermark(const Context::Ptr& ctx, const Client& client, const std::string& dest);
Result<ParseReply> parseLink(const Context::Ptr& ctx, const Client& client, const std::string& link);
// The release's reply is not read (an empty reply comes back).
Result<PrecheckReply> precheck(const Context::Ptr& ctx, const Client& client, const PrecheckForm& form,
                               PrecheckKind kind);
nlohmann::ordered_json precheckBody(const PrecheckForm& form, PrecheckKind kind);
Result<SlotsReply> registerVideo(const Context::Ptr& ctx, const Client& client,
                                 const Registration& registration);
// Sign with {}: success confirms that a saved registration is still valid; the reply only has to
// be a 2xx (an empty one counts).
Error confirmVideo(const Context::Ptr& ctx, const Client& client, const std::string& vid);
Result<std::vector<uploadURL>> signPaths(const Context::Ptr& ctx, const Client& client,
                                         const std::string& vid, const std::vector<std::string>& paths);
Result<CompleteReply> completeVideo(const Context::Ptr& ctx, const Client& client, const std::string& vid,
                                    const Completion& completion);
// Gives the registration up with its own 30 s deadline that the job's cancellation does not end;
// failures are ignored.
void abortVideo(const Client& client, const std::string& vid);

}  // namespace tavo::encoder
