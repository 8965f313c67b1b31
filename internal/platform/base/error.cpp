/*
 * Builds error chains: each Error shares a node holding its text, an optional payload and the node
 * of its cause. Copies share one node.
 */
#include "internal/platform/base/error.h"

#include <cstdio>
#include <cstdlib>

#include "internal/platform/base/result.h"

namespace tavo {

Error::Error(std::string message) : node_(std::make_shared<Node>()) {
  node_->message = std::move(message);
}

Error::Error(std::string message, Error cause) : Error(std::move(message)) {
  // The cause's node is taken over whole, so its payload stays reachable through find().
  node_->cause = std::move(cause.node_);
}

Error Error::wrap(std::string_view context, const Error& cause, std::string_view after) {
  std::string text(context);
  text.append(cause.message()).append(after);
  return Error(std::move(text), cause);
}

const std::string& Error::message() const {
  static const std::string empty;
  // A successful Error has no node, so a static empty string is returned to keep the reference
  // valid.
  return node_ ? node_->message : empty;
}

Error Error::cause() const {
  Error e;
  // The cause is stored as const, and the cast only lets it sit in an Error handle that exposes no
  // mutation.
  if (node_ && node_->cause) e.node_ = std::const_pointer_cast<Node>(node_->cause);
  return e;
}

namespace detail {

void valueOfFailedResult(const Error& error) {
  std::fprintf(stderr, "reading the value of a failed Result: %s\n", error.message().c_str());
  std::abort();
}

}  // namespace detail

}  // namespace tavo
