#include "net/base/traffic_class.h"

#include <ostream>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/ascii.h"
#include "absl/strings/str_cat.h"

namespace net_base {

namespace {

struct ClassInfo {
  const char* name;
  int ip_tos;
  int rank;
  base::RequestPriority::RequestClass request_class;
};

// Indexed by class value.
constexpr ClassInfo kClasses[] = {
    {"BE1", 0x00, 3, base::RequestPriority::BEST_EFFORT},
    {"AF1", 0x20, 4, base::RequestPriority::TRANSFER},
    {"AF2", 0x40, 6, base::RequestPriority::TRANSFER},
    {"AF3", 0x60, 7, base::RequestPriority::TRANSFER},
    {"AF4", 0x80, 8, base::RequestPriority::TRANSFER},
    {"NC1", 0xE0, 10, base::RequestPriority::CONTROL},
    {"NC0", 0xD0, 9, base::RequestPriority::CONTROL},
    {"BE0", 0x10, 1, base::RequestPriority::BEST_EFFORT},
    {"LLQ", 0x14, 0, base::RequestPriority::BEST_EFFORT},
    {"LLQ1", 0x34, 2, base::RequestPriority::BEST_EFFORT},
    {"LLQ2", 0x54, 5, base::RequestPriority::TRANSFER},
};
constexpr int kClassCount = sizeof(kClasses) / sizeof(kClasses[0]);

// Null for a value outside the table.
const ClassInfo* FindClass(qos::TrafficClass traffic_class) {
  const int value = static_cast<int>(traffic_class);
  return value >= 0 && value < kClassCount ? &kClasses[value] : nullptr;
}

int Rank(qos::TrafficClass traffic_class) {
  const ClassInfo* info = FindClass(traffic_class);
  if (info == nullptr) {
    LOG(ERROR) << "Invalid QoS " << static_cast<int>(traffic_class);
    return -1;
  }
  return info->rank;
}

bool MatchName(absl::string_view name, qos::TrafficClass* traffic_class) {
  for (int value = 0; value < kClassCount; ++value) {
    if (name == kClasses[value].name) {
      *traffic_class = static_cast<qos::TrafficClass>(value);
      return true;
    }
  }
  return false;
}

}  // namespace

namespace qos {

std::ostream& operator<<(std::ostream& os, TrafficClass traffic_class) {
  return os << static_cast<int>(traffic_class);
}

bool AbslParseFlag(absl::string_view text, TrafficClassFlag* flag,
                   std::string* error) {
  if (StringToTrafficClass(text, &flag->value)) return true;
  *error = absl::StrCat("Cannot parse TrafficClassFlag from: ", text);
  return false;
}

std::string AbslUnparseFlag(TrafficClassFlag flag) {
  const std::string ret = TrafficClassToStringOrDefault(flag.value, "");
  CHECK(!ret.empty()) << "Failed to convert TrafficClass to string. "
                      << "TrafficClass set to invalid enum value: "
                      << static_cast<int>(flag.value);
  return ret;
}

}  // namespace qos

OptionalTrafficClass::OptionalTrafficClass(absl::string_view name) {
  has_value = MatchName(name, &value);
}

qos::TrafficClass GetLowestTrafficClass() { return qos::LLQ; }
qos::TrafficClass GetHighestTrafficClass() { return qos::NC1; }

bool IsHigherPriorityThan(qos::TrafficClass a, qos::TrafficClass b) {
  return Rank(a) > Rank(b);
}

bool IsAtLeastPriority(qos::TrafficClass a, qos::TrafficClass b) {
  return Rank(a) >= Rank(b);
}

bool StringToTrafficClass(absl::string_view text,
                          qos::TrafficClass* traffic_class) {
  return MatchName(absl::AsciiStrToUpper(absl::StripAsciiWhitespace(text)),
                   traffic_class);
}

qos::TrafficClass StringToTrafficClassOrDefault(
    absl::string_view text, qos::TrafficClass default_class) {
  qos::TrafficClass traffic_class = default_class;
  StringToTrafficClass(text, &traffic_class);
  return traffic_class;
}

std::string TrafficClassToStringOrDefault(qos::TrafficClass traffic_class,
                                          absl::string_view default_name) {
  const ClassInfo* info = FindClass(traffic_class);
  if (info != nullptr) return info->name;
  VLOG(4) << "Invalid TrafficClass enum value: "
          << static_cast<int>(traffic_class);
  return std::string(default_name);
}

bool TrafficClassToIpTos(qos::TrafficClass traffic_class, int* tos) {
  const ClassInfo* info = FindClass(traffic_class);
  if (info == nullptr) return false;
  *tos = info->ip_tos;
  return true;
}

base::RequestPriority TrafficClassToRequestPriority(
    const OptionalTrafficClass& traffic_class) {
  if (!traffic_class.has_value) {
    return base::RequestPriority(base::RequestPriority::BEST_EFFORT, false);
  }
  const ClassInfo* info = FindClass(traffic_class.value);
  if (info == nullptr) {
    LOG(ERROR) << "Invalid QoS " << static_cast<int>(traffic_class.value);
    return base::RequestPriority();
  }
  return base::RequestPriority(info->request_class, false);
}

}  // namespace net_base
