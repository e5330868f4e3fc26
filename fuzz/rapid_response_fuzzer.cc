// Rapid-response remote values (Base64) and the bundled defaults (JSON):
// neither parse fails other than by giving nothing, a decoded value encodes
// back to a value that decodes the same, and parsed defaults printed back
// parse to the same members.
#include <cstddef>
#include <cstdint>
#include <string>

#include "absl/log/check.h"
#include "absl/strings/escaping.h"
#include "fuzz/fuzz_input.h"
#include "nlohmann/json.hpp"
#include "translate/vnr_translate_rapid_response.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lw_fuzz::FuzzInput input(data, size);
  // The remote value, then the defaults' text.
  const absl::string_view value = input.Until('\n');
  const absl::string_view text = input.TakeRest();

  const auto bytes = VNRDecodeRapidResponseValue(value);
  if (bytes.has_value()) {
    const auto again = VNRDecodeRapidResponseValue(absl::Base64Escape(*bytes));
    CHECK(again.has_value() && *again == *bytes);
  }

  const auto defaults = VNRParseRapidResponseDefaults(text);
  if (defaults.has_value()) {
    nlohmann::json printed = nlohmann::json::object();
    for (const auto& [key, member] : *defaults) printed[key] = member;
    const auto reparsed = VNRParseRapidResponseDefaults(printed.dump());
    CHECK(reparsed.has_value() && *reparsed == *defaults);
  }
  return 0;
}
