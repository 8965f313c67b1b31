/*
 * Declares Transfer, which holds references to its handle, options, request and context, plus the
 * per-request state that libcurl's callbacks write and that drive and outcome read.
 */
#pragma once

#include <curl/curl.h>

#include <array>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "internal/platform/base/context.h"
#include "internal/platform/base/result.h"
#include "internal/platform/http/http_client.h"

namespace tavo::http::detail {

// One request on one handle: sets the handle up, drives it to the end and reads the outcome.
class Transfer {
 public:
  // All four arguments are stored by reference and must stay alive until the Transfer is
  // destroyed.
  Transfer(CurlHandle& handle, const HttpClient::Options& options, const HttpRequest& request,
           const Context::Ptr& ctx);
  ~Transfer();
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  Result<HttpResponse> run();

 private:
  using Clock = std::chrono::steady_clock;

  Error setUp();
  void drive();
  Result<HttpResponse> outcome();
  void armHeaderDeadline();

  static size_t onHeaderLine(char* data, size_t size, size_t count, void* self);
  static size_t onBody(char* data, size_t size, size_t count, void* self);
  static size_t onRead(char* buf, size_t size, size_t count, void* self);
  static int onRequestStart(void* self, char* remoteIp, char* localIp, int remotePort, int localPort);
  static int onSeek(void* self, curl_off_t offset, int origin);
  static int onXferInfo(void* self, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal,
                        curl_off_t ulnow);
  static curl_socket_t onOpenSocket(void* self, curlsocktype purpose, struct curl_sockaddr* address);

  CurlHandle& handle_;
  const HttpClient::Options& options_;
  const HttpRequest& request_;
  const Context::Ptr& ctx_;

  // Built by setUp, handed to libcurl, and freed in the destructor.
  curl_slist* header_list_ = nullptr;
  // libcurl writes its error text here; empty when it wrote nothing.
  std::array<char, CURL_ERROR_SIZE> error_buffer_{};

  HttpResponse response_;
  // The header block being read; it is copied to response_ only when its status is 200 or more.
  int pending_status_ = 0;
  std::vector<HttpHeaders::Entry> pending_headers_;
  // Set once the final block ends; later lines are trailers.
  bool head_done_ = false;

  // The next request-body byte to send; moved by onRead and onSeek.
  std::int64_t body_offset_ = 0;
  bool too_large_ = false;
  // The first error raised inside a callback; it ends drive's loop and becomes the result.
  Error callback_error_;
  // The first address the connect hook refused, and its error.
  std::string refused_address_;
  Error refused_error_;

  // Set by the PREREQ callback; the header deadline waits for it.
  bool request_started_ = false;
  std::optional<Clock::time_point> header_deadline_;
  bool header_timed_out_ = false;
  // Set when libcurl reports DONE, or when adding or performing fails.
  bool finished_ = false;
  CURLcode code_ = CURLE_OK;
};

}  // namespace tavo::http::detail
