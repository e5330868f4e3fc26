// The working part of BinarySegmenter, for code that needs its steps.
#ifndef NLP_KELP_COMPONENTS_SEGMENTATION_MOBILE_BINARY_SEGMENTER_IMPL_H_
#define NLP_KELP_COMPONENTS_SEGMENTATION_MOBILE_BINARY_SEGMENTER_IMPL_H_

#include <memory>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "i18n/languages/internal/languages.h"
#include "nlp/kelp/components/common/mobile/embedding_feature_extractor.h"
#include "nlp/kelp/components/common/mobile/embedding_network.h"
#include "nlp/kelp/components/common/mobile/sentence_features.h"
#include "nlp/kelp/components/common/mobile/workspace.h"

namespace nlp_kelp {
namespace mobile {

class Sentence;
class TaskContext;
class Token;

class BinarySegmenterImpl {
 public:
  explicit BinarySegmenterImpl(const std::string& provider_name);
  BinarySegmenterImpl(const BinarySegmenterImpl&) = delete;
  BinarySegmenterImpl& operator=(const BinarySegmenterImpl&) = delete;

  bool is_valid() const { return valid_; }

  // The extractor's set-up and the model's language (its parameter
  // "language"); false when either fails.
  bool Setup(TaskContext* context);
  void Tokenize(absl::string_view text, std::vector<Token*>* tokens) const;
  // The sentence's text becomes `text`, with one token per character.
  void CreateOneCharacterTokens(absl::string_view text,
                                Sentence* sentence) const;
  // 1 when a new word starts at token `position`; else the character
  // continues the word before it.
  int PredictLabel(const Sentence& sentence, int position,
                   const WorkspaceSet& workspaces) const;

 private:
  class LabelMemo;
  class PendingLabels;

  bool valid_ = false;
  EmbeddingFeatureExtractor<SentenceExtractor, Sentence, int> extractor_{
      "bin_segmenter"};
  WorkspaceRegistry workspace_registry_;
  std::unique_ptr<EmbeddingNetwork> network_;
  i18n::languages::Language language_ = i18n::languages::UNKNOWN_LANGUAGE;
};

}  // namespace mobile
}  // namespace nlp_kelp

#endif  // NLP_KELP_COMPONENTS_SEGMENTATION_MOBILE_BINARY_SEGMENTER_IMPL_H_
