// Rule files come from packages and from remote configuration, so their bytes
// may be damaged: parsing them is a status, never a stop.
#ifndef TRANSLATING_OFFLINE_RAPID_RESPONSE_RULE_PARSING_H_
#define TRANSLATING_OFFLINE_RAPID_RESPONSE_RULE_PARSING_H_

#include <string>

#include "absl/log/log.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "util/task/status_builder.h"

namespace translating {
namespace offline {
namespace rapid_response_internal {

// Parses serialised rules; bytes that do not parse (invalid UTF-8 in a string
// included) give INVALID_ARGUMENT naming the message type.
template <typename Rules>
absl::StatusOr<Rules> ParseRules(absl::string_view serialized_rules) {
  Rules rules;
  if (!rules.ParseFromArray(serialized_rules.data(),
                            static_cast<int>(serialized_rules.size()))) {
    return util::InvalidArgumentErrorBuilder()
           << "Cannot parse " << rules.GetTypeName() << " from "
           << serialized_rules.size() << " bytes";
  }
  return rules;
}

// The same for the constructors, which cannot report: a damaged file gives an
// empty rule set and an error log line.
template <typename Rules>
Rules ParseRulesOrLog(absl::string_view serialized_rules) {
  absl::StatusOr<Rules> rules = ParseRules<Rules>(serialized_rules);
  if (!rules.ok()) {
    LOG(ERROR) << rules.status().message() << "; no rule loaded.";
    return Rules();
  }
  return *std::move(rules);
}

}  // namespace rapid_response_internal
}  // namespace offline
}  // namespace translating

#endif  // TRANSLATING_OFFLINE_RAPID_RESPONSE_RULE_PARSING_H_
