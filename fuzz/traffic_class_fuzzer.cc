// Traffic-class texts: the loose parser, the strict optional class and the
// flag hooks agree, and a class that parses prints as a text that parses
// back to it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "absl/log/check.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/string_view.h"
#include "net/base/traffic_class.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using net_base::qos::TrafficClass;
  const absl::string_view text(reinterpret_cast<const char*>(data), size);

  TrafficClass parsed = net_base::qos::AF3;
  const bool parses = net_base::StringToTrafficClass(text, &parsed);
  net_base::qos::TrafficClassFlag flag(net_base::qos::NC0);
  std::string error;
  CHECK_EQ(net_base::qos::AbslParseFlag(text, &flag, &error), parses);
  const net_base::OptionalTrafficClass strict(text);

  if (!parses) {
    CHECK_EQ(parsed, net_base::qos::AF3);
    CHECK_EQ(flag.value, net_base::qos::NC0);
    CHECK_EQ(error, absl::StrCat("Cannot parse TrafficClassFlag from: ", text));
    CHECK_EQ(net_base::StringToTrafficClassOrDefault(text, net_base::qos::LLQ),
             net_base::qos::LLQ);
    CHECK(!strict.has_value);
    return 0;
  }
  CHECK(net_base::qos::TrafficClass_IsValid(parsed));
  CHECK_EQ(flag.value, parsed);
  const std::string name = net_base::TrafficClassToStringOrDefault(parsed, "");
  CHECK(!name.empty());
  CHECK_EQ(net_base::qos::AbslUnparseFlag(flag), name);
  TrafficClass again = net_base::qos::AF3;
  CHECK(net_base::StringToTrafficClass(name, &again));
  CHECK_EQ(again, parsed);
  CHECK(net_base::OptionalTrafficClass(name).has_value);
  if (strict.has_value) {
    CHECK_EQ(strict.value, parsed);
    CHECK_EQ(text, name);
  }
  int tos = -1;
  CHECK(net_base::TrafficClassToIpTos(parsed, &tos));
  CHECK(tos >= 0 && tos <= 255);
  return 0;
}
