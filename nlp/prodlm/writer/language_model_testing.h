// A language model written for a test and opened over an aligned copy of its
// block (the model reads the bytes in place).
#ifndef NLP_PRODLM_WRITER_LANGUAGE_MODEL_TESTING_H_
#define NLP_PRODLM_WRITER_LANGUAGE_MODEL_TESTING_H_

#include <cstdint>
#include <memory>
#include <string>

#include "absl/log/check.h"
#include "absl/types/span.h"
#include "nlp/approx_map/writer/approx_writer.h"
#include "nlp/prodlm/internal/offline_lm_approx_map.h"
#include "nlp/prodlm/writer/language_model_writer.h"
#include "util/random/mt_random.h"

namespace nlp {

// Stops when the n-grams do not write or the block does not open.
struct OpenedLanguageModel {
  OpenedLanguageModel(absl::Span<const NGramScore> ngrams,
                      const LanguageModelOptions& options, uint32_t seed) {
    MTRandom rnd(seed);
    absl::StatusOr<std::string> bytes = WriteLanguageModel(ngrams, options, &rnd);
    CHECK(bytes.ok()) << bytes.status();
    block = std::make_unique<AlignedImage>(*bytes);
    bool success = false;
    uint64_t used = 0;
    lm = std::make_unique<OfflineLMApproxMap>(const_cast<char*>(block->data()),
                                              block->size(), options.padding_factor,
                                              &success, &used);
    CHECK(success);
  }

  std::unique_ptr<AlignedImage> block;
  std::unique_ptr<OfflineLMApproxMap> lm;
};

}  // namespace nlp

#endif  // NLP_PRODLM_WRITER_LANGUAGE_MODEL_TESTING_H_
