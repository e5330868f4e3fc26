// A fixed-capacity, padded block of source token-id sequences, laid out as a
// model's networks read it.
//
//   Batch batch(max_sequence_length, max_batch_size, /*reverse=*/true,
//               /*time_major=*/true);
//   if (!batch.AddSequence(tokens, ids)) ...  // full, or empty input
//
// Slot s, position t lives at t * B + s (time-major) or s * T + t
// (batch-major); unused positions hold id 0 and padding 1.0.
#ifndef WORDFERRY_DEVICE_MT_EMBEDDED_BATCH_H_
#define WORDFERRY_DEVICE_MT_EMBEDDED_BATCH_H_

#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"

namespace wordferry {
namespace device {
namespace mt {
namespace embedded {

class Batch {
 public:
  // Non-positive bounds are a programming error (fatal).
  Batch(int sequence_length_ub, int batch_size_ub, bool reverse,
        bool time_major);

  Batch(const Batch&) = default;
  Batch& operator=(const Batch&) = default;
  Batch(Batch&&) = default;
  Batch& operator=(Batch&&) = default;

  // Adds one sequence into the next free slot. A sequence longer than the
  // length bound keeps its first T - 1 ids and its last id. Returns false,
  // changing nothing, when the batch is full or tokens or ids are empty.
  bool AddSequence(std::vector<std::string> tokens, std::vector<int32_t> ids);

  // Adds one sequence per non-empty line "tok tok ...\tid id ...". Returns
  // false at the first malformed or refused line; earlier lines stay added.
  bool AddSequencesFromText(absl::string_view text);

  int32_t sequence_length_ub() const { return sequence_length_ub_; }
  int32_t batch_size_ub() const { return batch_size_ub_; }
  bool reverse() const { return reverse_; }
  bool time_major() const { return time_major_; }
  int32_t max_length() const { return max_length_; }
  int32_t size() const { return size_; }
  const std::vector<std::vector<std::string>>& tokens() const {
    return tokens_;
  }
  const std::vector<int32_t>& ids() const { return ids_; }
  const std::vector<float>& padding() const { return padding_; }
  const std::vector<int32_t>& lengths() const { return lengths_; }

 private:
  int32_t sequence_length_ub_;
  int32_t batch_size_ub_;
  bool reverse_;
  bool time_major_;
  int32_t max_length_ = 0;
  int32_t size_ = 0;
  std::vector<std::vector<std::string>> tokens_;
  std::vector<int32_t> ids_;
  std::vector<float> padding_;
  std::vector<int32_t> lengths_;
};

}  // namespace embedded
}  // namespace mt
}  // namespace device
}  // namespace wordferry

#endif  // WORDFERRY_DEVICE_MT_EMBEDDED_BATCH_H_
