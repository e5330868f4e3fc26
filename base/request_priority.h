// The priority label carried by requests: one byte, request class x 2 plus
// a critical flag.
#ifndef BASE_REQUEST_PRIORITY_H_
#define BASE_REQUEST_PRIORITY_H_

#include <cstdint>
#include <iosfwd>

namespace base {

class RequestPriority {
 public:
  // Odd classes exist but have no name.
  enum RequestClass : uint8_t {
    BEST_EFFORT = 0,
    TRANSFER = 2,
    USER_FACING = 4,
    CONTROL = 6,
  };

  // USER_FACING, critical (stored byte 9).
  RequestPriority() : value_(9) {}
  RequestPriority(RequestClass request_class, bool critical)
      : value_(static_cast<uint8_t>(request_class * 2 + (critical ? 1 : 0))) {}

  RequestClass request_class() const {
    return static_cast<RequestClass>(value_ >> 1);
  }
  void set_request_class(RequestClass request_class) {
    value_ = static_cast<uint8_t>(request_class * 2 + (value_ & 1));
  }
  bool is_critical() const { return (value_ & 1) != 0; }
  void set_is_critical(bool critical) {
    value_ = static_cast<uint8_t>((value_ & ~1) | (critical ? 1 : 0));
  }
  void Swap(RequestPriority* other) {
    const uint8_t v = value_;
    value_ = other->value_;
    other->value_ = v;
  }
  uint8_t value() const { return value_; }

  bool operator==(const RequestPriority& o) const { return value_ == o.value_; }
  bool operator!=(const RequestPriority& o) const { return value_ != o.value_; }

 private:
  uint8_t value_;
};

// "USER_FACING:critical"; the class name is empty for unnamed classes.
std::ostream& operator<<(std::ostream& os, const RequestPriority& priority);

}  // namespace base

#endif  // BASE_REQUEST_PRIORITY_H_
