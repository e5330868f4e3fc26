// Decides that a sentence goes to the phrase-based decoder instead of the
// neural translator: a sentence of few words, one that equals a listed
// pattern, or one that contains a listed pattern.
#ifndef TRANSLATING_OFFLINE_RAPID_RESPONSE_FALLBACK_TO_PB_H_
#define TRANSLATING_OFFLINE_RAPID_RESPONSE_FALLBACK_TO_PB_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "translating/offline/rapid_response/fallback_to_pb.pb.h"

namespace translating {
namespace offline {

class FallbackToPB {
 public:
  // Bytes that do not parse give INVALID_ARGUMENT. A pattern rule with an
  // empty pattern, a word-count rule below 1 and a rule with nothing set are
  // skipped with a log line.
  static absl::StatusOr<std::unique_ptr<FallbackToPB>> Create(
      absl::string_view serialized_rules);

  // As Create, for callers that cannot take a status: bytes that do not parse
  // give a rule set that never matches and an error log line.
  explicit FallbackToPB(absl::string_view serialized_rules);

  FallbackToPB(const FallbackToPB&) = delete;
  FallbackToPB& operator=(const FallbackToPB&) = delete;

  // True when the sentence is to be translated by the phrase-based decoder.
  bool Match(absl::string_view sentence) const;

 private:
  explicit FallbackToPB(const FallbackToPBRules& rules);

  std::vector<std::string> exact_patterns_;
  std::vector<std::string> contained_patterns_;
  // The largest word-count limit; 0 when there is none.
  int32_t max_src_words_ = 0;
};

}  // namespace offline
}  // namespace translating

#endif  // TRANSLATING_OFFLINE_RAPID_RESPONSE_FALLBACK_TO_PB_H_
