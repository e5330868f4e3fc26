// Whole-sentence overrides: a sentence equal, byte for byte, to a rule's
// source is translated by the rule's target ahead of every other path. The
// caller passes the sentence in the matching form.
#ifndef TRANSLATING_OFFLINE_RAPID_RESPONSE_STT_RAPID_RESPONSE_H_
#define TRANSLATING_OFFLINE_RAPID_RESPONSE_STT_RAPID_RESPONSE_H_

#include <memory>
#include <string>

#include "absl/container/flat_hash_map.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "translating/offline/rapid_response/stt_rapid_response.pb.h"

namespace translating {
namespace offline {

class STTRapidResponse {
 public:
  // Bytes that do not parse give INVALID_ARGUMENT. A rule repeating an
  // earlier source is skipped with an error log line; the first one stays.
  static absl::StatusOr<std::unique_ptr<STTRapidResponse>> Create(
      absl::string_view serialized_rules);

  // As Create, for callers that cannot take a status: bytes that do not parse
  // give a rule set that never matches and an error log line.
  explicit STTRapidResponse(absl::string_view serialized_rules);

  STTRapidResponse(const STTRapidResponse&) = delete;
  STTRapidResponse& operator=(const STTRapidResponse&) = delete;

  // When `text` is a rule's source, sets `*target` to its target and returns
  // true; otherwise leaves `*target` alone.
  bool ApplyRules(absl::string_view text, std::string* target) const;

 private:
  explicit STTRapidResponse(const STTRapidResponseRules& rules);

  absl::flat_hash_map<std::string, std::string> source_to_target_;
};

}  // namespace offline
}  // namespace translating

#endif  // TRANSLATING_OFFLINE_RAPID_RESPONSE_STT_RAPID_RESPONSE_H_
