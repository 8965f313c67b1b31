/*
 * Renews a job's duplicate claim in the background and ends it with a release. The constructor
 * starts a thread that sends a renew precheck each interval until renewal_ is cancelled, and emits
 * a duplicate event whenever the server says stop. release cancels renewal_, joins that thread,
 * then sends one release precheck. The destructor calls release, and released_ turns later calls
 * into no-ops.
 */
#include "internal/encoder/server/duplicate_claim.h"

#include "internal/encoder/core/events.h"
#include "internal/encoder/server/job_endpoints.h"

namespace tavo::encoder {

DuplicateClaim::DuplicateClaim(const Context::Ptr& job, Client client, PrecheckForm form, Emit emit,
                               std::chrono::milliseconds interval)
    : renewal_(Context::withCancel(job)), client_(std::move(client)), form_(std::move(form)) {
  task_ = std::jthread([ctx = renewal_, client = client_, form = form_, emit = std::move(emit), interval] {
    while (ctx->sleepFor(interval)) {
      auto reply = precheck(ctx, client, form, PrecheckKind::kRenew);
      // A renewal that says stop is only reported: the job goes on.
      if (reply.ok() && reply->Action == "stop") emit(duplicateEvent(reply->StopKind, reply->Message));
    }
  });
}

DuplicateClaim::~DuplicateClaim() {
  release();
}

void DuplicateClaim::stopRenewing() {
  renewal_->cancel();
  if (task_.joinable()) task_.join();
}

void DuplicateClaim::release() {
  if (released_) return;
  released_ = true;
  stopRenewing();
  auto ctx = Context::withTimeout(Context::background(), std::chrono::seconds(10));
  (void)precheck(ctx, client_, form_, PrecheckKind::kRelease);
}

}  // namespace tavo::encoder
