// One decoded target hypothesis that a model hands back for one sentence.
#ifndef WORDFERRY_DEVICE_MT_EMBEDDED_DECODED_SEQUENCE_H_
#define WORDFERRY_DEVICE_MT_EMBEDDED_DECODED_SEQUENCE_H_

#include <cstdint>
#include <string>
#include <vector>

namespace wordferry {
namespace device {
namespace mt {
namespace embedded {

struct DecodedSequence {
  // The hypothesis' normalised score from the beam search.
  float score = 0;
  // Target token ids, first to last.
  std::vector<int32_t> ids;
  // One row per entry of `ids`: attention over the source positions at the
  // step that produced that id.
  std::vector<std::vector<float>> atten_probs;

  // "Segment score=...: [ids]\nAttention probabilities:\n" and one line per
  // id. `ids` and `atten_probs` of different sizes are fatal.
  std::string DebugString() const;
};

}  // namespace embedded
}  // namespace mt
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_MT_EMBEDDED_DECODED_SEQUENCE_H_
