#include "wordferry/device/mt/embedded/batch.h"

#include <algorithm>
#include <cstddef>
#include <utility>

#include "absl/log/check.h"
#include "absl/strings/numbers.h"
#include "absl/strings/str_split.h"

namespace wordferry {
namespace device {
namespace mt {
namespace embedded {

Batch::Batch(int sequence_length_ub, int batch_size_ub, bool reverse,
             bool time_major)
    : sequence_length_ub_(sequence_length_ub),
      batch_size_ub_(batch_size_ub),
      reverse_(reverse),
      time_major_(time_major) {
  CHECK_GT(sequence_length_ub_, 0);
  CHECK_GT(batch_size_ub_, 0);
  // size_t arithmetic: T * B may exceed int32 for large bounds.
  const size_t cells = static_cast<size_t>(sequence_length_ub_) *
                       static_cast<size_t>(batch_size_ub_);
  tokens_.resize(batch_size_ub_);
  ids_.assign(cells, 0);
  padding_.assign(cells, 1.0f);
  lengths_.assign(batch_size_ub_, 0);
}

bool Batch::AddSequence(std::vector<std::string> tokens,
                        std::vector<int32_t> ids) {
  if (size_ == batch_size_ub_ || tokens.empty() || ids.empty()) return false;
  const size_t slot = size_;
  tokens_[slot] = std::move(tokens);

  // The last id (the end token) survives the cut.
  if (ids.size() > static_cast<size_t>(sequence_length_ub_)) {
    const int32_t last = ids.back();
    ids.resize(sequence_length_ub_);
    ids.back() = last;
  }
  const size_t n = ids.size();
  if (reverse_ && n > 2) std::reverse(ids.begin(), ids.end() - 1);

  const size_t T = sequence_length_ub_;
  const size_t B = batch_size_ub_;
  for (size_t t = 0; t < n; ++t) {
    const size_t index = time_major_ ? t * B + slot : slot * T + t;
    ids_[index] = ids[t];
    padding_[index] = 0.0f;
  }
  lengths_[slot] = static_cast<int32_t>(n);
  max_length_ = std::max(max_length_, static_cast<int32_t>(n));
  ++size_;
  return true;
}

bool Batch::AddSequencesFromText(absl::string_view text) {
  for (absl::string_view line : absl::StrSplit(text, '\n', absl::SkipEmpty())) {
    std::vector<absl::string_view> fields = absl::StrSplit(line, '\t');
    if (fields.size() != 2) return false;
    std::vector<std::string> tokens =
        absl::StrSplit(fields[0], ' ', absl::SkipEmpty());
    std::vector<int32_t> ids;
    for (absl::string_view id_text :
         absl::StrSplit(fields[1], ' ', absl::SkipEmpty())) {
      int32_t id;
      if (!absl::SimpleAtoi(id_text, &id)) return false;
      ids.push_back(id);
    }
    if (!AddSequence(std::move(tokens), std::move(ids))) return false;
  }
  return true;
}

}  // namespace embedded
}  // namespace mt
}  // namespace device
}  // namespace wordferry
