#pragma once

#include <any>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace tavo {

// An error value: a ready-to-show text, the error it wraps and an optional typed payload.
// An empty Error means success.
class Error {
 public:
  Error() = default;
  explicit Error(std::string message);
  // A wrapping error: `message` is the whole text; `cause` stays reachable for find().
  Error(std::string message, Error cause);

  // A leaf error carrying a typed payload (APIError, DuplicateStopError, ...).
  template <class T>
  static Error typed(std::string message, T payload) {
    Error e(std::move(message));
    e.node_->payload = std::move(payload);
    return e;
  }

  // A typed error that also wraps a cause (a transport failure over the cancellation that caused it).
  template <class T>
  static Error typed(std::string message, T payload, Error cause) {
    Error e(std::move(message), std::move(cause));
    e.node_->payload = std::move(payload);
    return e;
  }

  // context followed by the cause's text, the cause kept in the chain.
  static Error wrap(std::string_view context, const Error& cause);

  explicit operator bool() const { return node_ != nullptr; }
  bool ok() const { return node_ == nullptr; }
  const std::string& message() const;
  Error cause() const;

  // The first payload of type T along the chain of causes, or null.
  template <class T>
  const T* find() const {
    for (const Node* n = node_.get(); n; n = n->cause.get())
      if (const T* p = std::any_cast<T>(&n->payload)) return p;
    return nullptr;
  }
  template <class T>
  bool is() const {
    return find<T>() != nullptr;
  }

  // The payload of this error itself (not of a cause it wraps), or null.
  template <class T>
  const T* payload() const {
    return node_ ? std::any_cast<T>(&node_->payload) : nullptr;
  }

 private:
  struct Node {
    std::string message;
    std::shared_ptr<const Node> cause;
    std::any payload;
  };
  std::shared_ptr<Node> node_;
};

// Marker payloads of the cancellation context.
struct Cancelled {};
struct DeadlineExceeded {};

}  // namespace tavo
