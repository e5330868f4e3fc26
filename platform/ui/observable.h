// Observable state for headless view models: a published value whose
// subscribers get the current value when they subscribe and every value set
// afterwards, and an object's will-change announcement. Not locked: used on
// the main thread.
#ifndef PLATFORM_UI_OBSERVABLE_H_
#define PLATFORM_UI_OBSERVABLE_H_

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

namespace platform {
namespace ui {

template <typename T>
class Published {
 public:
  using Subscriber = std::function<void(const T& value)>;

  explicit Published(T value) : value_(std::move(value)) {}
  Published(const Published&) = delete;
  Published& operator=(const Published&) = delete;

  const T& value() const { return value_; }
  // Every set is delivered, also of an equal value.
  void set(T value) {
    value_ = std::move(value);
    const T current = value_;
    // Subscribers may subscribe or cancel while they are told.
    const auto subscribers = subscribers_;
    for (const auto& entry : subscribers) {
      if (subscribers_.count(entry.first) != 0) entry.second(current);
    }
  }

  // Delivers the current value at once; returns the token that cancels.
  int64_t sink(Subscriber subscriber) {
    const int64_t token = next_token_++;
    subscribers_.emplace(token, subscriber);
    subscriber(value_);
    return token;
  }
  void cancel(int64_t token) { subscribers_.erase(token); }

 private:
  T value_;
  int64_t next_token_ = 1;
  std::map<int64_t, Subscriber> subscribers_;
};

class ObservableObjectPublisher {
 public:
  using Subscriber = std::function<void()>;

  void send() {
    const auto subscribers = subscribers_;
    for (const auto& entry : subscribers) {
      if (subscribers_.count(entry.first) != 0) entry.second();
    }
  }
  int64_t sink(Subscriber subscriber) {
    const int64_t token = next_token_++;
    subscribers_.emplace(token, std::move(subscriber));
    return token;
  }
  void cancel(int64_t token) { subscribers_.erase(token); }

 private:
  int64_t next_token_ = 1;
  std::map<int64_t, Subscriber> subscribers_;
};

}  // namespace ui
}  // namespace platform

#endif  // PLATFORM_UI_OBSERVABLE_H_
