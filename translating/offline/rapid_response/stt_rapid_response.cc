#include "translating/offline/rapid_response/stt_rapid_response.h"

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/memory/memory.h"
#include "translating/offline/rapid_response/rule_parsing.h"
#include "util/task/status_macros.h"

namespace translating {
namespace offline {

absl::StatusOr<std::unique_ptr<STTRapidResponse>> STTRapidResponse::Create(
    absl::string_view serialized_rules) {
  ASSIGN_OR_RETURN(STTRapidResponseRules rules,
                   rapid_response_internal::ParseRules<STTRapidResponseRules>(
                       serialized_rules));
  return absl::WrapUnique(new STTRapidResponse(rules));
}

STTRapidResponse::STTRapidResponse(absl::string_view serialized_rules)
    : STTRapidResponse(
          rapid_response_internal::ParseRulesOrLog<STTRapidResponseRules>(
              serialized_rules)) {}

STTRapidResponse::STTRapidResponse(const STTRapidResponseRules& rules) {
  for (const STTRapidResponseRule& rule : rules.rules()) {
    if (!source_to_target_.emplace(rule.source(), rule.target()).second) {
      LOG(ERROR) << "Duplication of source: " << rule.source();
    }
  }
}

bool STTRapidResponse::ApplyRules(absl::string_view text,
                                  std::string* target) const {
  CHECK(target);
  const auto it = source_to_target_.find(text);
  if (it == source_to_target_.end()) return false;
  *target = it->second;
  return true;
}

}  // namespace offline
}  // namespace translating
