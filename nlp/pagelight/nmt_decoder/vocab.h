// The word-piece vocabulary: one entry per line that is not blank (lines are
// trimmed of ASCII white space), its id the number of entries before it,
// with an optional tab-separated score. It must hold
// "<s>", "</s>" and "<unk>" once each.
//
//   ASSIGN_OR_RETURN(std::unique_ptr<corvin_nmt::Vocab> vocab,
//                    corvin_nmt::Vocab::Create(text.data(), text.size()));
//   std::vector<int32_t> ids = vocab->WordsToIds(pieces);
//
// Read-only after creation; lookups take no lock.
#ifndef NLP_PAGELIGHT_NMT_DECODER_VOCAB_H_
#define NLP_PAGELIGHT_NMT_DECODER_VOCAB_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/container/flat_hash_set.h"
#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"

namespace corvin_nmt {

class Vocab {
 public:
  // Reads `size` bytes of vocabulary text (copied; the caller may free it).
  // A missing or repeated "<unk>", "<s>" or "</s>", or a score that is no
  // number, gives INVALID_ARGUMENT.
  static absl::StatusOr<std::unique_ptr<Vocab>> Create(const char* data,
                                                       size_t size);

  Vocab(const Vocab&) = delete;
  Vocab& operator=(const Vocab&) = delete;

  // One id per word. A word that is no entry, or is "<unk>", takes the id of
  // its unknown form when that is an entry, else the "<unk>" id.
  std::vector<int32_t> WordsToIds(const std::vector<std::string>& words) const;
  // The entry's text; "" for a negative id or one past the last entry.
  std::string IdToWord(int32_t id) const;
  // First byte, "_<unk>_", last byte. `w` must not be empty.
  static std::string ConvertToUnk(absl::string_view w);

  // Ids of "<unk>", "<s>" and "</s>".
  int32_t unk_id_ = -1;
  int32_t bos_id_ = -1;
  int32_t eos_id_ = -1;

 private:
  Vocab() = default;

  std::vector<std::string> words_;
  std::vector<float> priors_;
  absl::flat_hash_map<std::string, int32_t> word_ids_;
  absl::flat_hash_set<int32_t> unknown_form_ids_;
};

}  // namespace corvin_nmt

#endif  // NLP_PAGELIGHT_NMT_DECODER_VOCAB_H_
