#include "wordferry/device/mt/embedded/decoded_sequence.h"

#include "absl/log/check.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"

namespace wordferry {
namespace device {
namespace mt {
namespace embedded {

std::string DecodedSequence::DebugString() const {
  std::string text = absl::StrCat("Segment score=", score, ": [",
                                  absl::StrJoin(ids, ", "), "]");
  CHECK_EQ(ids.size(), atten_probs.size());
  absl::StrAppend(&text, "\nAttention probabilities:\n");
  for (size_t i = 0; i < ids.size(); ++i) {
    absl::StrAppend(&text, ids[i], ": [", absl::StrJoin(atten_probs[i], ", "),
                    "]\n");
  }
  return text;
}

}  // namespace embedded
}  // namespace mt
}  // namespace device
}  // namespace wordferry
