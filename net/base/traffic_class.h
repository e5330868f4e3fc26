// Traffic classes: the enumeration with its name functions, and the
// optional class that file operations carry.
#ifndef NET_BASE_TRAFFIC_CLASS_H_
#define NET_BASE_TRAFFIC_CLASS_H_

#include <string>

#include "absl/strings/string_view.h"
#include "net/base/traffic_class.pb.h"  // IWYU pragma: export

namespace net_base {
namespace qos {

// Beside the generated TrafficClass_Parse(const std::string&, ...), so that
// views and literals parse alike: exact, case-sensitive names; the output is
// untouched on failure.
inline bool TrafficClass_Parse(absl::string_view name, TrafficClass* value) {
  return TrafficClass_Parse(std::string(name), value);
}
inline bool TrafficClass_Parse(const char* name, TrafficClass* value) {
  return TrafficClass_Parse(std::string(name), value);
}

}  // namespace qos

// A traffic class or none; copied as one value.
struct OptionalTrafficClass {
  bool has_value = false;
  qos::TrafficClass value = qos::BE1;
};

}  // namespace net_base

#endif  // NET_BASE_TRAFFIC_CLASS_H_
