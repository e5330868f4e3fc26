// The built-in segmenter model's tables, trained by
// tools/train_segmenter_model.py and kept in segmenter_model/, embedded as
// bytes at build time.
#include <cstdint>

#include "nlp/kelp/components/segmentation/mobile/segmenter_for_translate.h"

// The tables are stored little-endian and read in place.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "the segmenter model tables are little-endian");

namespace nlp_kelp {
namespace mobile {

alignas(16) const uint8_t SegmenterParams::kEmbeddingsQuantScales0[] = {
#include "nlp/kelp/components/segmentation/mobile/segmenter_model/embeddings_quant_scales_0.inc"
};
alignas(16) const uint8_t SegmenterParams::kEmbeddingsWeights0[] = {
#include "nlp/kelp/components/segmentation/mobile/segmenter_model/embeddings_weights_0.inc"
};
alignas(16) const uint8_t SegmenterParams::kEmbeddingsQuantScales1[] = {
#include "nlp/kelp/components/segmentation/mobile/segmenter_model/embeddings_quant_scales_1.inc"
};
alignas(16) const uint8_t SegmenterParams::kEmbeddingsWeights1[] = {
#include "nlp/kelp/components/segmentation/mobile/segmenter_model/embeddings_weights_1.inc"
};
alignas(16) const uint8_t SegmenterParams::kHiddenWeights0[] = {
#include "nlp/kelp/components/segmentation/mobile/segmenter_model/hidden_weights_0.inc"
};
alignas(16) const uint8_t SegmenterParams::kHiddenWeights1[] = {
#include "nlp/kelp/components/segmentation/mobile/segmenter_model/hidden_weights_1.inc"
};
alignas(16) const uint8_t SegmenterParams::kHiddenBiasWeights0[] = {
#include "nlp/kelp/components/segmentation/mobile/segmenter_model/hidden_bias_weights_0.inc"
};
alignas(16) const uint8_t SegmenterParams::kHiddenBiasWeights1[] = {
#include "nlp/kelp/components/segmentation/mobile/segmenter_model/hidden_bias_weights_1.inc"
};
alignas(16) const uint8_t SegmenterParams::kSoftmaxWeights0[] = {
#include "nlp/kelp/components/segmentation/mobile/segmenter_model/softmax_weights_0.inc"
};
alignas(16) const uint8_t SegmenterParams::kSoftmaxBiasWeights0[] = {
#include "nlp/kelp/components/segmentation/mobile/segmenter_model/softmax_bias_weights_0.inc"
};
const uint8_t SegmenterParams::kTaskSpecSerializationBytes[] = {
#include "nlp/kelp/components/segmentation/mobile/segmenter_model/task_spec.inc"
};
const int SegmenterParams::kTaskSpecSerializationSize =
    sizeof(kTaskSpecSerializationBytes);

namespace {

constexpr int64_t kEmbeddings0 =
    int64_t{SegmenterParams::kEmbeddingsNumRows[0]} *
    SegmenterParams::kEmbeddingsNumCols[0];
constexpr int64_t kEmbeddings1 =
    int64_t{SegmenterParams::kEmbeddingsNumRows[1]} *
    SegmenterParams::kEmbeddingsNumCols[1];

}  // namespace

// The generator and the shapes above agree.
static_assert(sizeof(SegmenterParams::kEmbeddingsQuantScales0) ==
              2 * SegmenterParams::kEmbeddingsNumRows[0]);
static_assert(sizeof(SegmenterParams::kEmbeddingsWeights0) == kEmbeddings0);
static_assert(sizeof(SegmenterParams::kEmbeddingsQuantScales1) ==
              2 * SegmenterParams::kEmbeddingsNumRows[1]);
static_assert(sizeof(SegmenterParams::kEmbeddingsWeights1) == kEmbeddings1);
static_assert(sizeof(SegmenterParams::kHiddenWeights0) ==
              4 * SegmenterParams::kHiddenNumRows[0] *
                  SegmenterParams::kHiddenNumCols[0]);
static_assert(sizeof(SegmenterParams::kHiddenWeights1) ==
              4 * SegmenterParams::kHiddenNumRows[1] *
                  SegmenterParams::kHiddenNumCols[1]);
static_assert(sizeof(SegmenterParams::kHiddenBiasWeights0) ==
              4 * SegmenterParams::kHiddenBiasNumRows[0]);
static_assert(sizeof(SegmenterParams::kHiddenBiasWeights1) ==
              4 * SegmenterParams::kHiddenBiasNumRows[1]);
static_assert(sizeof(SegmenterParams::kSoftmaxWeights0) ==
              4 * SegmenterParams::kSoftmaxNumRows[0] *
                  SegmenterParams::kSoftmaxNumCols[0]);
static_assert(sizeof(SegmenterParams::kSoftmaxBiasWeights0) ==
              4 * SegmenterParams::kSoftmaxBiasNumRows[0]);

namespace cjkt_characters {
const uint8_t kMergedTokens[] = {
#include "nlp/kelp/components/segmentation/mobile/segmenter_model/char_tokens.inc"
};
}  // namespace cjkt_characters

namespace cjkt_char_bigrams {
const uint8_t kMergedTokens[] = {
#include "nlp/kelp/components/segmentation/mobile/segmenter_model/bigram_tokens.inc"
};
}  // namespace cjkt_char_bigrams

const SegmenterModelTables& BuiltInSegmenterModelTables() {
  static const SegmenterModelTables tables = {
      {SegmenterParams::kEmbeddingsQuantScales0,
       SegmenterParams::kEmbeddingsQuantScales1},
      {SegmenterParams::kEmbeddingsWeights0,
       SegmenterParams::kEmbeddingsWeights1},
      {SegmenterParams::kHiddenWeights0, SegmenterParams::kHiddenWeights1},
      {SegmenterParams::kHiddenBiasWeights0,
       SegmenterParams::kHiddenBiasWeights1},
      SegmenterParams::kSoftmaxWeights0,
      SegmenterParams::kSoftmaxBiasWeights0,
      SegmenterParams::kTaskSpecSerializationBytes,
      SegmenterParams::kTaskSpecSerializationSize,
      cjkt_characters::kMergedTokens,
      cjkt_char_bigrams::kMergedTokens};
  return tables;
}

}  // namespace mobile
}  // namespace nlp_kelp
