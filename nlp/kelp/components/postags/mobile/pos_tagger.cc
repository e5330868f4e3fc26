#include "nlp/kelp/components/postags/mobile/pos_tagger.h"

#include <climits>
#include <utility>

#include "absl/log/log.h"
#include "absl/status/status.h"
#include "nlp/kelp/components/common/mobile/embedding_network.h"
#include "nlp/kelp/components/common/mobile/embedding_network.pb.h"
#include "nlp/kelp/components/common/mobile/embedding_network_params_from_proto.h"
#include "nlp/kelp/components/common/mobile/feature_extractor.h"
#include "nlp/kelp/components/common/mobile/in_memory_model.h"
#include "nlp/kelp/components/common/mobile/task_context.h"
#include "nlp/kelp/components/common/mobile/term_frequency_map.h"
#include "nlp/kelp/mobile/sentence.pb.h"

namespace nlp_kelp {
namespace mobile {

PosTaggerImpl::PosTaggerImpl(TaskContext* context,
                             const EmbeddingNetworkParams* params,
                             const std::vector<std::string>* tags)
    : extractor_("tovan_simple_pos"), tags_(tags) {
  if (tags == nullptr) {
    LOG(ERROR) << "Null pos_tags";
    return;
  }
  if (context == nullptr || !extractor_.Setup(context) ||
      !extractor_.Init(context)) {
    LOG(ERROR) << "Unable to initialize POS taggers feature extractors";
    return;
  }
  extractor_.RequestWorkspaces(&workspace_registry_);
  if (params == nullptr || !params->is_valid()) {
    LOG(ERROR) << "Null or invalid nn_params";
    return;
  }
  // The weights come from a package: a network whose checks would end the
  // process is refused here instead.
  const absl::Status fits =
      CheckEmbeddingNetworkModel(*params, extractor_.FeatureTypesPerSpace());
  if (!fits.ok()) {
    LOG(ERROR) << "Null or invalid nn_params: " << fits.message();
    return;
  }
  network_ = std::make_unique<EmbeddingNetwork>(params);
  model_version_ = context->Get("pos_model_version", 0);
  valid_ = true;
}

PosTaggerImpl::~PosTaggerImpl() = default;

bool PosTaggerImpl::Analyze(Sentence* sentence) const {
  if (sentence == nullptr || !valid_) return false;
  WorkspaceSet workspaces;
  workspaces.Reset(workspace_registry_);
  extractor_.Preprocess(&workspaces, sentence);
  std::vector<FeatureVector> features(extractor_.NumEmbeddings());
  std::vector<float> scores;
  const int num_tags = tags_->size();
  for (int i = 0; i < sentence->token_size(); ++i) {
    extractor_.ExtractFeatures(workspaces, *sentence, i, &features);
    scores.clear();
    network_->ComputeFinalScores(features, &scores);
    int best = 0;
    for (int k = 1; k < static_cast<int>(scores.size()); ++k) {
      if (scores[k] > scores[best]) best = k;
    }
    if (scores.empty() || best >= num_tags) {
      LOG(ERROR) << "Invalid POS tag index " << best << " not in "
                 << "[0, " << num_tags << ")";
      return false;
    }
    sentence->mutable_token(i)->set_tag((*tags_)[best]);
  }
  return true;
}

SimplePOSTagger::SimplePOSTagger(TaskContext* context) {
  if (context == nullptr) {
    LOG(ERROR) << "null context";
    return;
  }
  const DataBlobView tag_map = GetBytesForInput(context, "tag-map");
  if (tag_map.data() == nullptr) {
    LOG(ERROR) << "Unable to find tag-map TaskInput bytes";
    return;
  }
  if (!ReadTermsFromTermFrequencyMap(
          absl::string_view(static_cast<const char*>(tag_map.data()),
                            tag_map.size()),
          &tags_)) {
    LOG(ERROR) << "Unable to parse term frequency map";
    return;
  }
  const DataBlobView network = GetBytesForInput(context, "pos-network");
  if (network.data() == nullptr) {
    LOG(ERROR) << "Unable to find pos-network TaskInput bytes";
    return;
  }
  auto proto = std::make_unique<EmbeddingNetworkProto>();
  if (network.size() > static_cast<uint64_t>(INT_MAX) ||
      !proto->ParseFromArray(network.data(), static_cast<int>(network.size()))) {
    LOG(ERROR) << "Unable to parse EmbeddingNetworkProto for pos-network";
    return;
  }
  auto params =
      std::make_unique<EmbeddingNetworkParamsFromProto>(std::move(proto));
  if (!params->is_valid()) {
    LOG(ERROR) << "Unable to create EmbeddingNetworkParamsFromProto "
               << "for simple pos tagger";
    return;
  }
  params_ = std::move(params);
  impl_ = std::make_unique<PosTaggerImpl>(context, params_.get(), &tags_);
}

SimplePOSTagger::~SimplePOSTagger() = default;

bool SimplePOSTagger::Analyze(Sentence* sentence) const {
  return impl_ != nullptr && impl_->Analyze(sentence);
}

bool SimplePOSTagger::IsValid() const {
  return impl_ != nullptr && impl_->is_valid();
}

}  // namespace mobile
}  // namespace nlp_kelp
