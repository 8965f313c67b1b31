#include "internal/platform/base/error.h"

namespace tavo {

Error::Error(std::string message) : node_(std::make_shared<Node>()) {
  node_->message = std::move(message);
}

Error::Error(std::string message, Error cause) : Error(std::move(message)) {
  node_->cause = std::move(cause.node_);
}

Error Error::wrap(std::string_view context, const Error& cause) {
  return Error(std::string(context) + cause.message(), cause);
}

const std::string& Error::message() const {
  static const std::string empty;
  return node_ ? node_->message : empty;
}

Error Error::cause() const {
  Error e;
  if (node_ && node_->cause) e.node_ = std::const_pointer_cast<Node>(node_->cause);
  return e;
}

}  // namespace tavo
