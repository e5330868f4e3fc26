// Writes language-model blocks of the compact n-gram model, for tests, the
// engine's tests and build-time programs (the demo package); the model
// itself only reads them.
#ifndef NLP_PRODLM_WRITER_LANGUAGE_MODEL_WRITER_H_
#define NLP_PRODLM_WRITER_LANGUAGE_MODEL_WRITER_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "absl/status/statusor.h"
#include "absl/types/span.h"
#include "nlp/approx_map/writer/approx_writer.h"
#include "nlp/prodlm/internal/prodlm_metadata.pb.h"

class RandomBase;

namespace nlp {

struct LanguageModelOptions {
  // 1 for segment version 1.0, 8 for 1.1.
  int padding_factor = 8;
  // Code width and largest score per order; their size is the max order.
  std::vector<int32_t> nbits = {8, 8, 8};
  std::vector<float> maxvalue = {10.0f, 10.0f, 10.0f};
  // Reverse for the decoder's suffix lookups.
  int32_t direction = StructuredParams::Reverse;
  // The stored name of the word-fingerprint function; empty stores no
  // fingerprint_vocabinfo at all.
  std::string fingerprinting_function = "Thumbprint";
  // Id bits stored in the fingerprint spec; 0 stores none (the reader's
  // default of 31).
  int32_t fingerprint_bits = 0;
  // Tables of the n-gram map (its constraint is always Affix).
  ApproxMapOptions map;
  bool shared_value_table = false;
  // One shared implicit value table of every code of the widest order
  // (0 to 2^nbits - 1), in place of explicit tables.
  bool implicit_value_table = false;
};

// The metadata the options describe: maxorder, Quantized, nbits, maxvalue,
// the required opaque fields and the fingerprint spec.
ProdLMMetaData LanguageModelMetadata(const LanguageModelOptions& options);

// Appends the block header: file code, subtype, metadata size and bytes,
// max order, filler over the N + 28 bytes.
void AppendLanguageModelHeader(const ProdLMMetaData& metadata,
                               int32_t max_order, ApproxImageWriter* writer);

// A whole block holding every n-gram (ids oldest first) with its score
// quantised by its order's EqualSizeBinQuantizer. Refuses n-grams longer
// than the max order, repeated ones, and sets that break the affix rule
// (Reverse: every trailing part stored; Forward: every leading part).
using NGramScore = std::pair<std::vector<uint32_t>, float>;
absl::StatusOr<std::string> WriteLanguageModel(
    absl::Span<const NGramScore> ngrams, const LanguageModelOptions& options,
    RandomBase* rnd);

}  // namespace nlp

#endif  // NLP_PRODLM_WRITER_LANGUAGE_MODEL_WRITER_H_
