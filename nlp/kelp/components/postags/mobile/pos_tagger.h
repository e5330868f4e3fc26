// The part-of-speech tagger of the source reorderer: a per-token classifier
// whose network, tag list and feature configuration come from an in-memory
// model. For each token it extracts features, runs the embedding network and
// writes the best-scoring tag.
#ifndef NLP_KELP_COMPONENTS_POSTAGS_MOBILE_POS_TAGGER_H_
#define NLP_KELP_COMPONENTS_POSTAGS_MOBILE_POS_TAGGER_H_

#include <memory>
#include <string>
#include <vector>

#include "nlp/kelp/components/common/mobile/embedding_feature_extractor.h"
#include "nlp/kelp/components/common/mobile/embedding_network_params.h"
#include "nlp/kelp/components/common/mobile/sentence_features.h"
#include "nlp/kelp/components/common/mobile/workspace.h"

namespace nlp_kelp {
namespace mobile {

class EmbeddingNetwork;
class Sentence;
class TaskContext;

class PosTaggerImpl {
 public:
  // Reads the features "tovan_simple_pos_features", their embedding names
  // and dims, and "pos_model_version" from `context`. `params` and `tags`
  // must outlive this object. Invalid, after an error, when the features do
  // not set up or the weights are missing, invalid or do not fit them.
  PosTaggerImpl(TaskContext* context, const EmbeddingNetworkParams* params,
                const std::vector<std::string>* tags);
  ~PosTaggerImpl();
  PosTaggerImpl(const PosTaggerImpl&) = delete;
  PosTaggerImpl& operator=(const PosTaggerImpl&) = delete;

  bool is_valid() const { return valid_; }

  // Tags every token; false for a null sentence, an invalid tagger, or after
  // an error at the first token whose best output has no tag (the tokens
  // before it keep their tags).
  bool Analyze(Sentence* sentence) const;

 private:
  bool valid_ = false;
  EmbeddingFeatureExtractor<SentenceExtractor, Sentence, int> extractor_;
  WorkspaceRegistry workspace_registry_;
  std::unique_ptr<EmbeddingNetwork> network_;
  const std::vector<std::string>* tags_;
  int model_version_ = -1;
};

class SimplePOSTagger {
 public:
  // Reads the inputs "tag-map" (a term-frequency map: tag k names output
  // k) and "pos-network" (an EmbeddingNetworkProto) of the in-memory model
  // `context` is bound to. A failure is logged and final: Analyze then
  // returns false.
  explicit SimplePOSTagger(TaskContext* context);
  ~SimplePOSTagger();
  SimplePOSTagger(const SimplePOSTagger&) = delete;
  SimplePOSTagger& operator=(const SimplePOSTagger&) = delete;

  // Safe to call from several threads at once.
  bool Analyze(Sentence* sentence) const;
  bool IsValid() const;

 private:
  std::unique_ptr<EmbeddingNetworkParams> params_;
  std::vector<std::string> tags_;
  std::unique_ptr<PosTaggerImpl> impl_;
};

}  // namespace mobile
}  // namespace nlp_kelp

#endif  // NLP_KELP_COMPONENTS_POSTAGS_MOBILE_POS_TAGGER_H_
