// Traffic classes: the enumeration with its names, priority order, IP
// type-of-service bytes and request priorities, the flag form, and the
// optional class that file operations carry.
//
// The numbers are not priorities: from lowest to highest the classes rank
// LLQ, BE0, LLQ1, BE1, AF1, LLQ2, AF2, AF3, AF4, NC0, NC1. Values outside
// 0..10 can be stored; they rank below every class and have no name.
#ifndef NET_BASE_TRAFFIC_CLASS_H_
#define NET_BASE_TRAFFIC_CLASS_H_

#include <iosfwd>
#include <string>

#include "absl/strings/string_view.h"
#include "base/request_priority.h"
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

// Prints the class as its number.
std::ostream& operator<<(std::ostream& os, TrafficClass traffic_class);

// A flag value holding a class (BE1 by default); written as a class name.
struct TrafficClassFlag {
  TrafficClassFlag(TrafficClass traffic_class = BE1)  // NOLINT: implicit
      : value(traffic_class) {}
  operator TrafficClass() const { return value; }  // NOLINT: implicit
  TrafficClass value;
};

// The Abseil flag hooks: any text StringToTrafficClass accepts; the name.
bool AbslParseFlag(absl::string_view text, TrafficClassFlag* flag,
                   std::string* error);
std::string AbslUnparseFlag(TrafficClassFlag flag);

}  // namespace qos

// A traffic class or none; copied as one value.
struct OptionalTrafficClass {
  OptionalTrafficClass() = default;
  OptionalTrafficClass(bool has_value, qos::TrafficClass value)
      : has_value(has_value), value(value) {}
  // The class whose name is exactly `name` (case and blanks count), or none.
  explicit OptionalTrafficClass(absl::string_view name);

  bool has_value = false;
  qos::TrafficClass value = qos::BE1;
};

qos::TrafficClass GetLowestTrafficClass();   // LLQ
qos::TrafficClass GetHighestTrafficClass();  // NC1

// Compare by rank; an invalid class is logged and ranks lowest.
bool IsHigherPriorityThan(qos::TrafficClass a, qos::TrafficClass b);
bool IsAtLeastPriority(qos::TrafficClass a, qos::TrafficClass b);

// Names ignoring case and surrounding ASCII white space; `traffic_class` is
// untouched on failure.
bool StringToTrafficClass(absl::string_view text,
                          qos::TrafficClass* traffic_class);
qos::TrafficClass StringToTrafficClassOrDefault(
    absl::string_view text, qos::TrafficClass default_class);
std::string TrafficClassToStringOrDefault(qos::TrafficClass traffic_class,
                                          absl::string_view default_name);

// The IP type-of-service byte; false, storing nothing, for an invalid class.
bool TrafficClassToIpTos(qos::TrafficClass traffic_class, int* tos);

// Non-critical BEST_EFFORT, TRANSFER or CONTROL by class (BEST_EFFORT with
// no class); the default priority, logged, for an invalid class.
base::RequestPriority TrafficClassToRequestPriority(
    const OptionalTrafficClass& traffic_class);

}  // namespace net_base

#endif  // NET_BASE_TRAFFIC_CLASS_H_
