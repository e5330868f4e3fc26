// The rule model that the trained built-in segmenter model replaced: its
// tables, generated at build time by tools/gen_segmenter_rule_model.py, for
// the quality benchmark alone.
#include "bench/segmenter_rule_model.h"

#include <cstdint>

namespace lingoweave_bench {
namespace {

using nlp_kelp::mobile::SegmenterParams;

alignas(16) const uint8_t kBigramScales[] = {
#include "segmenter_rule_model/embeddings_quant_scales_0.inc"
};
alignas(16) const uint8_t kBigramRows[] = {
#include "segmenter_rule_model/embeddings_weights_0.inc"
};
alignas(16) const uint8_t kCharScales[] = {
#include "segmenter_rule_model/embeddings_quant_scales_1.inc"
};
alignas(16) const uint8_t kCharRows[] = {
#include "segmenter_rule_model/embeddings_weights_1.inc"
};
alignas(16) const uint8_t kHidden0[] = {
#include "segmenter_rule_model/hidden_weights_0.inc"
};
alignas(16) const uint8_t kHidden1[] = {
#include "segmenter_rule_model/hidden_weights_1.inc"
};
alignas(16) const uint8_t kHiddenBias0[] = {
#include "segmenter_rule_model/hidden_bias_weights_0.inc"
};
alignas(16) const uint8_t kHiddenBias1[] = {
#include "segmenter_rule_model/hidden_bias_weights_1.inc"
};
alignas(16) const uint8_t kOutput[] = {
#include "segmenter_rule_model/softmax_weights_0.inc"
};
alignas(16) const uint8_t kOutputBias[] = {
#include "segmenter_rule_model/softmax_bias_weights_0.inc"
};
const uint8_t kTaskSpec[] = {
#include "segmenter_rule_model/task_spec.inc"
};
const uint8_t kChars[] = {
#include "segmenter_rule_model/char_tokens.inc"
};
const uint8_t kBigrams[] = {
#include "segmenter_rule_model/bigram_tokens.inc"
};

// The generator wrote the built-in shapes.
static_assert(sizeof(kBigramRows) ==
              SegmenterParams::kEmbeddingsNumRows[0] *
                  SegmenterParams::kEmbeddingsNumCols[0]);
static_assert(sizeof(kCharRows) == SegmenterParams::kEmbeddingsNumRows[1] *
                                       SegmenterParams::kEmbeddingsNumCols[1]);
static_assert(sizeof(kHidden0) == 4 * SegmenterParams::kHiddenNumRows[0] *
                                      SegmenterParams::kHiddenNumCols[0]);
static_assert(sizeof(kHidden1) == 4 * SegmenterParams::kHiddenNumRows[1] *
                                      SegmenterParams::kHiddenNumCols[1]);
static_assert(sizeof(kOutput) == 4 * SegmenterParams::kSoftmaxNumRows[0] *
                                     SegmenterParams::kSoftmaxNumCols[0]);

}  // namespace

const nlp_kelp::mobile::SegmenterModelTables& RuleModelTables() {
  static const nlp_kelp::mobile::SegmenterModelTables tables = {
      {kBigramScales, kCharScales},
      {kBigramRows, kCharRows},
      {kHidden0, kHidden1},
      {kHiddenBias0, kHiddenBias1},
      kOutput,
      kOutputBias,
      kTaskSpec,
      static_cast<int>(sizeof(kTaskSpec)),
      kChars,
      kBigrams};
  return tables;
}

}  // namespace lingoweave_bench
