#include "translating/offline/rapid_response/fallback_to_pb.h"

#include <algorithm>
#include <iterator>

#include "absl/log/log.h"
#include "absl/memory/memory.h"
#include "absl/strings/match.h"
#include "absl/strings/str_split.h"
#include "translating/offline/rapid_response/rule_parsing.h"
#include "util/task/status_macros.h"
#include "util/utf8/internal/normalizeutf8.h"

namespace translating {
namespace offline {

absl::StatusOr<std::unique_ptr<FallbackToPB>> FallbackToPB::Create(
    absl::string_view serialized_rules) {
  ASSIGN_OR_RETURN(
      FallbackToPBRules rules,
      rapid_response_internal::ParseRules<FallbackToPBRules>(serialized_rules));
  return absl::WrapUnique(new FallbackToPB(rules));
}

FallbackToPB::FallbackToPB(absl::string_view serialized_rules)
    : FallbackToPB(rapid_response_internal::ParseRulesOrLog<FallbackToPBRules>(
          serialized_rules)) {}

FallbackToPB::FallbackToPB(const FallbackToPBRules& rules) {
  for (int i = 0; i < rules.rules_size(); ++i) {
    const FallbackToPBRule& rule = rules.rules(i);
    switch (rule.sub_rule_case()) {
      case FallbackToPBRule::kSubStrMatch: {
        const FallbackToPBRule_SubStrMatchRule& match = rule.sub_str_match();
        if (match.source_pattern().empty()) {
          LOG(ERROR) << "Rule " << i << " ignored: source pattern is empty.";
        } else if (match.exact_match()) {
          exact_patterns_.push_back(match.source_pattern());
        } else {
          contained_patterns_.push_back(match.source_pattern());
        }
        break;
      }
      case FallbackToPBRule::kMaxSrcWords:
        if (rule.max_src_words() < 1) {
          LOG(ERROR) << "Rule " << i << " ignored: max_src_words "
                     << rule.max_src_words() << " is below 1.";
        } else {
          max_src_words_ = std::max(max_src_words_, rule.max_src_words());
        }
        break;
      case FallbackToPBRule::SUB_RULE_NOT_SET:
        LOG(WARNING) << "Rule not set.";
        break;
    }
  }
}

bool FallbackToPB::Match(absl::string_view sentence) const {
  if (max_src_words_ == 0 && exact_patterns_.empty() &&
      contained_patterns_.empty()) {
    return false;
  }
  if (max_src_words_ > 0) {
    // Words are counted in the text as given, not in its matching form.
    const std::vector<absl::string_view> words =
        absl::StrSplit(sentence, ' ', absl::SkipEmpty());
    if (static_cast<int64_t>(words.size()) <= max_src_words_) return true;
  }
  const std::string normalized = NormalizeUTF8::NormalizeForMatch(sentence);
  if (std::find(exact_patterns_.begin(), exact_patterns_.end(), normalized) !=
      exact_patterns_.end()) {
    return true;
  }
  return std::any_of(contained_patterns_.begin(), contained_patterns_.end(),
                     [&normalized](const std::string& pattern) {
                       return absl::StrContains(normalized, pattern);
                     });
}

}  // namespace offline
}  // namespace translating
