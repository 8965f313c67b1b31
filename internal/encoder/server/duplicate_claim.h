#pragma once

#include <chrono>
#include <thread>

#include "internal/encoder/core/emit.h"
#include "internal/encoder/server/client.h"
#include "internal/encoder/server/job_requests.h"
#include "internal/platform/base/context.h"

namespace tavo::encoder {

// Keeps the duplicate claim of a running job alive: renews it every interval and, on release,
// stops renewing, waits for the renewal task and tells the server the claim is over.
class DuplicateClaim {
 public:
  DuplicateClaim(const Context::Ptr& job, Client client, PrecheckForm form, Emit emit,
                 std::chrono::milliseconds interval = std::chrono::seconds(240));
  ~DuplicateClaim();
  DuplicateClaim(const DuplicateClaim&) = delete;
  DuplicateClaim& operator=(const DuplicateClaim&) = delete;

  // Stops the renewals and waits for one in flight, so nothing is reported after this returns.
  void stopRenewing();

  // Stops the renewals and sends the release with its own 10 s deadline; the reply is ignored.
  void release();

 private:
  Context::Ptr renewal_;
  Client client_;
  PrecheckForm form_;
  std::jthread task_;
  bool released_ = false;
};

}  // namespace tavo::encoder
