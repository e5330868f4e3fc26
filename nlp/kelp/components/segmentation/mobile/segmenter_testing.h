// A small segmenter model built in memory, for tests: tiny vocabularies, a
// feature expression of one's choice over zero embeddings, and an output
// layer whose bias alone decides the label. Header only; not part of the
// library.
#ifndef NLP_KELP_COMPONENTS_SEGMENTATION_MOBILE_SEGMENTER_TESTING_H_
#define NLP_KELP_COMPONENTS_SEGMENTATION_MOBILE_SEGMENTER_TESTING_H_

#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "absl/strings/string_view.h"
#include "nlp/kelp/components/common/mobile/embedding_network_testing.h"
#include "nlp/kelp/components/common/mobile/task_context.h"
#include "nlp/kelp/components/segmentation/mobile/binary_segmenter.h"
#include "nlp/kelp/components/segmentation/mobile/model_provider.h"
#include "nlp/kelp/mobile/sentence.pb.h"

namespace nlp_kelp {
namespace mobile {
namespace segmenter_testing {

// Zero-terminated entries ending with an empty one, as the maps read them.
inline std::string MergedTokens(const std::vector<std::string>& entries) {
  std::string list;
  for (const std::string& entry : entries) list += entry + '\0';
  return list + '\0';
}

// What a test model is made of. Each embedding space is named by its
// feature expression; its feature count and row count must match it.
struct TestModel {
  std::vector<std::string> chars = {"中", "国", "人", "a"};
  std::vector<std::string> bigrams = {"中国", "国人"};
  std::string language = "zh";
  // Per space: feature expression, number of features, number of rows.
  struct Space {
    std::string features;
    int num_features;
    int rows;
  };
  std::vector<Space> spaces = {{"char", 1, 4 + 3}};
  // The output layer's bias; the larger score's index is the label.
  std::vector<float> output_bias = {0, 1};
};

class TestModelProvider : public segmenter::ModelProvider {
 public:
  explicit TestModelProvider(const TestModel& model)
      : char_list_(MergedTokens(model.chars)),
        bigram_list_(MergedTokens(model.bigrams)),
        char_map_(char_list_.data()),
        bigram_map_(bigram_list_.data()) {
    std::string features, names, dims;
    int concat = 0;
    for (size_t i = 0; i < model.spaces.size(); ++i) {
      const TestModel::Space& space = model.spaces[i];
      const std::string separator = i == 0 ? "" : ";";
      features += separator + space.features;
      names += separator + "space" + std::to_string(i);
      dims += separator + "2";
      params_.embeddings.push_back(network_testing::Floats(
          space.rows, 2, std::vector<float>(space.rows * 2, 0.0f)));
      params_.num_features.push_back(space.num_features);
      concat += 2 * space.num_features;
    }
    params_.softmax.push_back(network_testing::Floats(
        concat, 2, std::vector<float>(concat * 2, 0.0f)));
    params_.softmax_bias.push_back(network_testing::Bias(model.output_bias));
    context_.SetParameter("bin_segmenter_features", features);
    context_.SetParameter("bin_segmenter_embedding_names", names);
    context_.SetParameter("bin_segmenter_embedding_dims", dims);
    context_.SetParameter("language", model.language);
  }

  const TaskContext* GetTaskContext() const override { return &context_; }
  const EmbeddingNetworkParams* GetNnParams() const override {
    return &params_;
  }
  const CJKTCharacterMap* GetCharMap() const override { return &char_map_; }
  const CJKTCharBigramMap* GetCharBigramMap() const override {
    return &bigram_map_;
  }

 private:
  const std::string char_list_;
  const std::string bigram_list_;
  const CJKTCharacterMap char_map_;
  const CJKTCharBigramMap bigram_map_;
  TaskContext context_;
  network_testing::HandBuiltParams params_;
};

// A word as the segmenter gives it: word, start, end (inclusive).
using Word = std::tuple<std::string, int, int>;

// The words of `text`; the tokens are deleted.
inline std::vector<Word> Segment(const SegmenterInterface& segmenter,
                                 absl::string_view text) {
  std::vector<Token*> tokens;
  segmenter.Tokenize(text, &tokens);
  std::vector<Word> words;
  for (Token* token : tokens) {
    words.emplace_back(token->word(), token->start(), token->end());
    delete token;
  }
  return words;
}

// Registers a provider for `model` under `name` (once per name in the
// process) and returns the name.
inline std::string RegisterTestModel(const std::string& name,
                                     const TestModel& model) {
  segmenter::RegisterModelProvider(name, new TestModelProvider(model));
  return name;
}

}  // namespace segmenter_testing
}  // namespace mobile
}  // namespace nlp_kelp

#endif  // NLP_KELP_COMPONENTS_SEGMENTATION_MOBILE_SEGMENTER_TESTING_H_
