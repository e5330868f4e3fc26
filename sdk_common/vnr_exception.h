// The one exception of the SDK: raised by a few factories for an absent
// argument, on the caller's thread only (never from queued work).
#ifndef SDK_COMMON_VNR_EXCEPTION_H_
#define SDK_COMMON_VNR_EXCEPTION_H_

#include <stdexcept>
#include <string>

class VNRException : public std::invalid_argument {
 public:
  VNRException(std::string name, const std::string& reason)
      : std::invalid_argument(reason), name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  std::string reason() const { return what(); }

 private:
  std::string name_;
};

#endif  // SDK_COMMON_VNR_EXCEPTION_H_
