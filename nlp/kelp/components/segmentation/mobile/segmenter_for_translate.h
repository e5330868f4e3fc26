// The word segmenter for translation: a binary segmenter over a model
// compiled into the program (network weights, the character and bigram
// vocabularies and the configuration), so that segmenting Chinese,
// Japanese, Korean and Thai text needs no model file. One model, set up
// for Chinese, serves all four languages.
#ifndef NLP_KELP_COMPONENTS_SEGMENTATION_MOBILE_SEGMENTER_FOR_TRANSLATE_H_
#define NLP_KELP_COMPONENTS_SEGMENTATION_MOBILE_SEGMENTER_FOR_TRANSLATE_H_

#include <cstdint>
#include <memory>
#include <string>

#include "nlp/kelp/components/common/mobile/embedding_network_params.h"
#include "nlp/kelp/components/segmentation/mobile/binary_segmenter.h"
#include "nlp/kelp/components/segmentation/mobile/model_provider.h"

namespace nlp_kelp {
namespace mobile {

class SegmenterForTranslate : public BinarySegmenter {
 public:
  // Over the provider that RegisterModelProviderFromStaticData registers.
  SegmenterForTranslate();
  ~SegmenterForTranslate() override;
};

// A model's tables in the built-in layout (the shapes of SegmenterParams),
// little-endian, read in place; they must outlive everything built over
// them.
struct SegmenterModelTables {
  // Space 0 (bigrams), space 1 (characters): 16-bit scales, UINT8 rows.
  const uint8_t* embeddings_quant_scales[2];
  const uint8_t* embeddings_weights[2];
  // Floats, row by row.
  const uint8_t* hidden_weights[2];
  const uint8_t* hidden_bias_weights[2];
  const uint8_t* softmax_weights;
  const uint8_t* softmax_bias_weights;
  // A serialised TaskSpec.
  const uint8_t* task_spec;
  int task_spec_size;
  // Zero-terminated UTF-8 entries, each list ending with an empty one.
  const uint8_t* char_tokens;
  const uint8_t* bigram_tokens;
};

// The tables compiled into the program.
const SegmenterModelTables& BuiltInSegmenterModelTables();

namespace segmenter {

// A provider over `tables`, as the built-in one: the task context holds
// the tables' parameters.
std::unique_ptr<ModelProvider> NewModelProviderFromTables(
    const SegmenterModelTables& tables);

// Registers the built-in model's provider as
// "model-provider-from-static-data" on the first call (once per process,
// thread-safe). Returns that name when the registration succeeded, else
// the empty text.
std::string RegisterModelProviderFromStaticData();

}  // namespace segmenter

// The built-in model's weights, used in place. Indices are not checked.
class SegmenterParams : public EmbeddingNetworkParamsWithSpec {
 public:
  // Shapes; embedding space 0 is the bigrams, space 1 the characters.
  static constexpr int32_t kEmbeddingsNumRows[2] = {15002, 6003};
  static constexpr int32_t kEmbeddingsNumCols[2] = {16, 32};
  static constexpr int32_t kHiddenNumRows[2] = {288, 256};
  static constexpr int32_t kHiddenNumCols[2] = {256, 256};
  static constexpr int32_t kHiddenBiasNumRows[2] = {256, 256};
  static constexpr int32_t kHiddenBiasNumCols[2] = {1, 1};
  static constexpr int32_t kSoftmaxNumRows[1] = {256};
  static constexpr int32_t kSoftmaxNumCols[1] = {2};
  static constexpr int32_t kSoftmaxBiasNumRows[1] = {2};
  static constexpr int32_t kSoftmaxBiasNumCols[1] = {1};
  static constexpr int32_t kEmbeddingNumFeaturesValues[2] = {4, 7};

  // The tables, little-endian: 16-bit scales (the upper half of a float)
  // and UINT8 rows of the embeddings, and floats of the layers, row by
  // row.
  static const uint8_t kEmbeddingsQuantScales0[];
  static const uint8_t kEmbeddingsWeights0[];
  static const uint8_t kEmbeddingsQuantScales1[];
  static const uint8_t kEmbeddingsWeights1[];
  static const uint8_t kHiddenWeights0[];
  static const uint8_t kHiddenWeights1[];
  static const uint8_t kHiddenBiasWeights0[];
  static const uint8_t kHiddenBiasWeights1[];
  static const uint8_t kSoftmaxWeights0[];
  static const uint8_t kSoftmaxBiasWeights0[];
  // A serialised TaskSpec.
  static const int kTaskSpecSerializationSize;
  static const uint8_t kTaskSpecSerializationBytes[];

  // Over the built-in tables.
  SegmenterParams();
  explicit SegmenterParams(const SegmenterModelTables& tables);
  ~SegmenterParams() override;

  bool is_valid() const override { return true; }

  int embeddings_size() const override { return 2; }
  int embeddings_num_rows(int i) const override {
    return kEmbeddingsNumRows[i];
  }
  int embeddings_num_cols(int i) const override {
    return kEmbeddingsNumCols[i];
  }
  const void* embeddings_weights(int i) const override {
    return embeddings_weights_[i];
  }
  QuantizationType embeddings_quant_type(int i) const override {
    return UINT8;
  }
  const uint16_t* embeddings_quant_scales(int i) const override {
    return embeddings_quant_scales_[i];
  }

  int hidden_size() const override { return 2; }
  int hidden_num_rows(int i) const override { return kHiddenNumRows[i]; }
  int hidden_num_cols(int i) const override { return kHiddenNumCols[i]; }
  const void* hidden_weights(int i) const override {
    return hidden_weights_[i];
  }

  int hidden_bias_size() const override { return 2; }
  int hidden_bias_num_rows(int i) const override {
    return kHiddenBiasNumRows[i];
  }
  int hidden_bias_num_cols(int i) const override {
    return kHiddenBiasNumCols[i];
  }
  const void* hidden_bias_weights(int i) const override {
    return hidden_bias_weights_[i];
  }

  int softmax_size() const override { return 1; }
  int softmax_num_rows(int i) const override { return kSoftmaxNumRows[i]; }
  int softmax_num_cols(int i) const override { return kSoftmaxNumCols[i]; }
  const void* softmax_weights(int i) const override { return softmax_weights_; }

  int softmax_bias_size() const override { return 1; }
  int softmax_bias_num_rows(int i) const override {
    return kSoftmaxBiasNumRows[i];
  }
  int softmax_bias_num_cols(int i) const override {
    return kSoftmaxBiasNumCols[i];
  }
  const void* softmax_bias_weights(int i) const override {
    return softmax_bias_weights_;
  }

  int embedding_num_features_size() const override { return 2; }
  int embedding_num_features(int i) const override {
    return kEmbeddingNumFeaturesValues[i];
  }

  bool has_is_precomputed() const override { return false; }
  bool is_precomputed() const override { return false; }

  // Parsed from the stored bytes on first request and kept; null when they
  // do not parse (tried again on the next call). Not thread-safe.
  TaskSpec* GetTaskSpec() override;

 private:
  const void* embeddings_weights_[2];
  const uint16_t* embeddings_quant_scales_[2];
  const void* hidden_weights_[2];
  const void* hidden_bias_weights_[2];
  const void* softmax_weights_;
  const void* softmax_bias_weights_;
  const uint8_t* task_spec_bytes_;
  int task_spec_size_;
  std::unique_ptr<TaskSpec> task_spec_;
};

// The built-in vocabularies: zero-terminated UTF-8 entries, the list
// ending with an empty one.
namespace cjkt_characters {
// 6000 characters.
extern const uint8_t kMergedTokens[];
}  // namespace cjkt_characters
namespace cjkt_char_bigrams {
// 15000 pairs of characters.
extern const uint8_t kMergedTokens[];
}  // namespace cjkt_char_bigrams

}  // namespace mobile
}  // namespace nlp_kelp

#endif  // NLP_KELP_COMPONENTS_SEGMENTATION_MOBILE_SEGMENTER_FOR_TRANSLATE_H_
