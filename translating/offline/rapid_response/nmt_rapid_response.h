// Corrections of neural translations after decoding: where the source holds a
// rule's phrase and the translation renders it with the rule's known wrong
// phrase, and the wrong target tokens pay enough attention to the source
// phrase, the wrong phrase becomes the right one.
//
//   ASSIGN_OR_RETURN(std::unique_ptr<NMTRapidResponse> rules,
//                    NMTRapidResponse::Create(bytes, /*ignore_spaces=*/true));
//   rules->ApplyRules(source_tokens, &target_tokens, &alignment);
//
// Alignment matrices have one row per source token and one entry per target
// token in each row. ApplyRules is const and may run on several threads.
#ifndef TRANSLATING_OFFLINE_RAPID_RESPONSE_NMT_RAPID_RESPONSE_H_
#define TRANSLATING_OFFLINE_RAPID_RESPONSE_NMT_RAPID_RESPONSE_H_

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "absl/types/span.h"
#include "nlp/pagelight/nmt_decoder/decode_out.h"
#include "translating/offline/rapid_response/nmt_rapid_response.pb.h"

namespace translating {
namespace offline {
namespace translator {
namespace base {
struct TranslateInstance;
}  // namespace base
}  // namespace translator

class NMTRapidResponse {
 public:
  // One accepted rule.
  class Rule {
   public:
    Rule(const NMTRapidResponseRule& rule, bool ignore_spaces);

    // Replaces every occurrence of the bad target whose average attention on
    // an occurrence of the source reaches the threshold; true if any did.
    bool ApplyRule(const std::vector<std::string>& source_norm,
                   std::vector<std::string>* target_norm,
                   std::vector<std::string>* target,
                   std::vector<std::vector<float>>* align_prob) const;

    // Replaces the target tokens [start, end) by the one good target token;
    // its alignment column is the mean of the replaced columns.
    void UpdateTarget(const std::pair<int, int>& span,
                      std::vector<std::string>* target_norm,
                      std::vector<std::string>* target,
                      std::vector<std::vector<float>>* align_prob) const;

   private:
    const std::string source_;
    const std::string bad_target_;
    const std::string good_target_;
    const std::string normalized_good_target_;
    const bool good_target_contains_bad_target_;
    const bool ignore_spaces_;
    const float attention_threshold_;
  };

  // Bytes that do not parse give INVALID_ARGUMENT. Rules with an empty
  // field or a threshold above 1.0 are skipped with a warning.
  static absl::StatusOr<std::unique_ptr<NMTRapidResponse>> Create(
      absl::string_view serialized_rules, bool ignore_spaces);

  // As Create, for callers that cannot take a status: bytes that do not parse
  // give a rule set without rules and an error log line.
  NMTRapidResponse(absl::string_view serialized_rules, bool ignore_spaces);

  NMTRapidResponse(const NMTRapidResponse&) = delete;
  NMTRapidResponse& operator=(const NMTRapidResponse&) = delete;

  // Applies every rule in order, each seeing the earlier ones' changes.
  // `align_prob` must have one row per source token, each row one entry per
  // target token.
  bool ApplyRules(absl::Span<const std::string> source,
                  std::vector<std::string>* target,
                  std::vector<std::vector<float>>* align_prob) const;
  // The same on a recurrent decoder's output.
  bool ApplyRules(absl::Span<const std::string> source, DecodeOut* out) const;
  // The same on a translate instance's detokenized target and alignment;
  // when a rule fires the results become its rapid-response members. An
  // instance with fewer source tokens than alignment rows is fatal.
  bool ApplyRules(translator::base::TranslateInstance* instance) const;

 private:
  NMTRapidResponse(const NMTRapidResponseRules& rules, bool ignore_spaces);

  std::vector<Rule> rules_;
};

}  // namespace offline
}  // namespace translating

#endif  // TRANSLATING_OFFLINE_RAPID_RESPONSE_NMT_RAPID_RESPONSE_H_
