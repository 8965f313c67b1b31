#pragma once

#include <any>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

namespace tavo {

// An error value: a ready-to-show text, the error it wraps and an optional typed payload.
// An empty Error means success. Dropping one unread is a warning: a failure would go unseen.
class [[nodiscard]] Error {
 public:
  Error() = default;
  explicit Error(std::string message);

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

  // A new error whose text stands on its own, over the error that led to it (a failed tool run
  // over the cancellation that stopped it): callers can still recognise the cause with find().
  static Error causedBy(std::string message, Error cause) {
    return Error(std::move(message), std::move(cause));
  }

  // The one way to add context to an error: the text is `context`, the cause's text and `after`;
  // the cause stays in the chain (find() and is() still see its payloads).
  static Error wrap(std::string_view context, const Error& cause, std::string_view after = {});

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
  // `message` is the whole text; `cause` stays reachable for find().
  Error(std::string message, Error cause);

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
