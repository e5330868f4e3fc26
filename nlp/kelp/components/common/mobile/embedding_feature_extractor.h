// Which feature expressions and embedding spaces a network model uses, and
// the extractors that fill one feature vector per space.
#ifndef NLP_KELP_COMPONENTS_COMMON_MOBILE_EMBEDDING_FEATURE_EXTRACTOR_H_
#define NLP_KELP_COMPONENTS_COMMON_MOBILE_EMBEDDING_FEATURE_EXTRACTOR_H_

#include <memory>
#include <string>
#include <vector>

#include "nlp/kelp/components/common/mobile/feature_extractor.h"

namespace nlp_kelp {
namespace mobile {

class TaskContext;

// Reads "<prefix>_features", "<prefix>_embedding_names" and
// "<prefix>_embedding_dims", each a ";"-separated list.
class GenericEmbeddingFeatureExtractor {
 public:
  explicit GenericEmbeddingFeatureExtractor(const std::string& prefix)
      : prefix_(prefix) {}
  virtual ~GenericEmbeddingFeatureExtractor() = default;
  GenericEmbeddingFeatureExtractor(const GenericEmbeddingFeatureExtractor&) =
      delete;
  GenericEmbeddingFeatureExtractor& operator=(
      const GenericEmbeddingFeatureExtractor&) = delete;

  // False after "Unable to parse <piece>" for a dimension that is not a
  // number (the dimensions before it stay).
  virtual bool Setup(TaskContext* context);
  virtual bool Init(TaskContext* context) { return true; }
  virtual void RequestWorkspaces(WorkspaceRegistry* registry) = 0;

  // "<prefix>_<name>".
  std::string GetParamName(const std::string& name) const;

  const std::string& prefix() const { return prefix_; }
  const std::vector<std::string>& embedding_names() const {
    return embedding_names_;
  }
  const std::vector<std::string>& embedding_fml() const {
    return embedding_fml_;
  }
  const std::vector<int>& embedding_dims() const { return embedding_dims_; }
  int NumEmbeddings() const { return embedding_fml_.size(); }

 private:
  const std::string prefix_;
  std::vector<std::string> embedding_names_;
  std::vector<std::string> embedding_fml_;
  std::vector<int> embedding_dims_;
};

// One EXTRACTOR (a FeatureExtractor<OBJ, ARGS...>) per feature expression.
template <class EXTRACTOR, class OBJ, class... ARGS>
class EmbeddingFeatureExtractor : public GenericEmbeddingFeatureExtractor {
 public:
  using GenericEmbeddingFeatureExtractor::GenericEmbeddingFeatureExtractor;

  bool Setup(TaskContext* context) override {
    if (!GenericEmbeddingFeatureExtractor::Setup(context)) return false;
    for (const std::string& fml : embedding_fml()) {
      extractors_.push_back(std::make_unique<EXTRACTOR>());
      EXTRACTOR* extractor = extractors_.back().get();
      if (!extractor->Parse(fml)) return false;
      for (auto* function : extractor->functions()) {
        if (!function->Setup(context)) return false;
      }
    }
    return true;
  }

  bool Init(TaskContext* context) override {
    for (auto& extractor : extractors_) {
      if (!extractor->Init(context)) return false;
    }
    return true;
  }

  void RequestWorkspaces(WorkspaceRegistry* registry) override {
    for (auto& extractor : extractors_) {
      for (auto* function : extractor->functions()) {
        function->RequestWorkspaces(registry);
      }
    }
  }

  void Preprocess(WorkspaceSet* workspaces, const OBJ* object) const {
    for (const auto& extractor : extractors_) {
      for (const auto* function : extractor->functions()) {
        function->Preprocess(workspaces, object);
      }
    }
  }

  // `features` already holds one vector per embedding space.
  void ExtractFeatures(const WorkspaceSet& workspaces, const OBJ& object,
                       ARGS... args,
                       std::vector<FeatureVector>* features) const {
    for (size_t i = 0; i < extractors_.size(); ++i) {
      FeatureVector& vector = (*features)[i];
      vector.clear();
      extractors_[i]->ExtractFeatures(workspaces, object, args..., &vector);
    }
  }

  // The numbered feature types of every space, valid after Init: what
  // CheckEmbeddingNetworkModel compares the weights with.
  std::vector<std::vector<const FeatureType*>> FeatureTypesPerSpace() const {
    std::vector<std::vector<const FeatureType*>> types(extractors_.size());
    for (size_t i = 0; i < extractors_.size(); ++i) {
      for (int t = 0; t < extractors_[i]->feature_types(); ++t) {
        types[i].push_back(extractors_[i]->feature_type(t));
      }
    }
    return types;
  }

  const std::vector<std::unique_ptr<EXTRACTOR>>& extractors() const {
    return extractors_;
  }

 private:
  std::vector<std::unique_ptr<EXTRACTOR>> extractors_;
};

}  // namespace mobile
}  // namespace nlp_kelp

#endif  // NLP_KELP_COMPONENTS_COMMON_MOBILE_EMBEDDING_FEATURE_EXTRACTOR_H_
