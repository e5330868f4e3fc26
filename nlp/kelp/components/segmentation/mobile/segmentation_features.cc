#include "nlp/kelp/components/segmentation/mobile/segmentation_features.h"

#include <cstdint>

#include "nlp/kelp/components/common/mobile/hash.h"
#include "nlp/kelp/components/segmentation/mobile/segmenter_utils.h"
#include "nlp/kelp/mobile/sentence.pb.h"

namespace nlp_kelp {
namespace mobile {

KELPM_REGISTER_CLASS(SentenceFeature, "hashed-char", HashedCharFeatureFunction);
KELPM_REGISTER_CLASS(SentenceFeature, "char", CharFeatureFunction);
KELPM_REGISTER_CLASS(ParserIndexFeatureFunction, "char",
                     ParserCharFeatureFunction);
KELPM_REGISTER_CLASS(SentenceFeature, "char-bigram", CharBigramFeatureFunction);
KELPM_REGISTER_CLASS(ParserIndexFeatureFunction, "char-bigram",
                     ParserCharBigramFeatureFunction);

namespace {

// Fills workspace `index` with value_of(i) for every token i, unless a
// function of the same kind already did for this sentence.
template <class ValueOf>
void PreprocessOnce(WorkspaceSet* workspaces, int index,
                    const Sentence& sentence, ValueOf value_of) {
  if (workspaces->Has<VectorIntWorkspace>(index)) return;
  auto* workspace = new VectorIntWorkspace(sentence.token_size());
  for (int i = 0; i < sentence.token_size(); ++i) {
    workspace->set_element(i, value_of(i));
  }
  workspaces->Set(index, workspace);
}

// The workspace value at `focus`, or `outside` when focus is not below
// `limit` or negative.
int ValueAt(const WorkspaceSet& workspaces, int index, int focus, int limit,
            int outside) {
  if (focus < 0 || focus >= limit) return outside;
  return workspaces.Get<VectorIntWorkspace>(index).element(focus);
}

// The vocabulary that `getter` gives of the provider the context names;
// null, after an error, when there is no such provider or vocabulary.
template <class Vocabulary>
const Vocabulary* VocabularyFor(
    TaskContext* context,
    const Vocabulary* (segmenter::ModelProvider::*getter)() const,
    const char* kind, const std::string& function) {
  const segmenter::ModelProvider* provider =
      segmenter::GetModelProvider(context);
  const Vocabulary* vocabulary =
      provider == nullptr ? nullptr : (provider->*getter)();
  if (vocabulary == nullptr) {
    KELPM_LOG(ERROR) << "No segmenter model provider with a " << kind
                     << " vocabulary for " << function;
  }
  return vocabulary;
}

}  // namespace

bool HashedCharFeatureFunction::Setup(TaskContext* context) {
  char_id_dimension_ = GetIntParameter("char_id_dimension", 1000);
  if (char_id_dimension_ < 2) {
    KELPM_LOG(ERROR) << "char_id_dimension must be at least 2, not "
                     << char_id_dimension_ << ", in " << name();
    return false;
  }
  return true;
}

bool HashedCharFeatureFunction::Init(TaskContext* context) {
  set_feature_type(new NumericFeatureType(name(), char_id_dimension_));
  return true;
}

void HashedCharFeatureFunction::RequestWorkspaces(
    WorkspaceRegistry* registry) {
  workspace_ = registry->Request<VectorIntWorkspace>("hashed-char");
}

void HashedCharFeatureFunction::Preprocess(WorkspaceSet* workspaces,
                                           const Sentence* sentence) const {
  const uint32_t buckets = static_cast<uint32_t>(char_id_dimension_ - 1);
  PreprocessOnce(workspaces, workspace_, *sentence, [&](int i) {
    const std::string& word = sentence->token(i).word();
    return static_cast<int>(utils::Hash32(word.data(), word.size(), 0xBEEF) %
                            buckets);
  });
}

FeatureValue HashedCharFeatureFunction::Compute(const WorkspaceSet& workspaces,
                                                const Sentence& sentence,
                                                int focus) const {
  return ValueAt(workspaces, workspace_, focus, sentence.token_size(),
                 char_id_dimension_ - 1);
}

bool CharFeatureFunction::Init(TaskContext* context) {
  vocabulary_ = VocabularyFor(context, &segmenter::ModelProvider::GetCharMap,
                              "character", name());
  if (vocabulary_ == nullptr) return false;
  const int n = vocabulary_->size();
  break_id_ = n;
  unknown_id_ = n + 1;
  outside_id_ = n + 2;
  set_feature_type(new NumericFeatureType(name(), n + 3));
  return true;
}

void CharFeatureFunction::RequestWorkspaces(WorkspaceRegistry* registry) {
  workspace_ = registry->Request<VectorIntWorkspace>("char");
}

int CharFeatureFunction::GetFeatureID(const std::string& ch) const {
  if (SegmenterUtils::IsBreakChar(ch)) return break_id_;
  const auto it = vocabulary_->find(ch);
  return it == vocabulary_->end() ? unknown_id_ : it->second;
}

void CharFeatureFunction::Preprocess(WorkspaceSet* workspaces,
                                     const Sentence* sentence) const {
  PreprocessOnce(workspaces, workspace_, *sentence, [&](int i) {
    return GetFeatureID(sentence->token(i).word());
  });
}

FeatureValue CharFeatureFunction::Compute(const WorkspaceSet& workspaces,
                                          const Sentence& sentence,
                                          int focus) const {
  return ValueAt(workspaces, workspace_, focus, sentence.token_size(),
                 outside_id_);
}

bool CharBigramFeatureFunction::Init(TaskContext* context) {
  vocabulary_ = VocabularyFor(
      context, &segmenter::ModelProvider::GetCharBigramMap, "bigram", name());
  if (vocabulary_ == nullptr) return false;
  const int m = vocabulary_->size();
  unknown_id_ = m;
  outside_id_ = m + 1;
  set_feature_type(new NumericFeatureType(name(), m + 2));
  return true;
}

void CharBigramFeatureFunction::RequestWorkspaces(
    WorkspaceRegistry* registry) {
  workspace_ = registry->Request<VectorIntWorkspace>("char-bigram");
}

void CharBigramFeatureFunction::Preprocess(WorkspaceSet* workspaces,
                                           const Sentence* sentence) const {
  const std::string& text = sentence->text();
  const int last = sentence->token_size() - 1;
  PreprocessOnce(workspaces, workspace_, *sentence, [&](int i) {
    if (i >= last) return unknown_id_;
    // The bytes from this token's first to the next one's last; offsets
    // that do not describe such a span of the text give no pair.
    const int64_t start = sentence->token(i).start();
    const int64_t end = sentence->token(i + 1).end();
    if (start < 0 || end < start || end >= static_cast<int64_t>(text.size())) {
      return unknown_id_;
    }
    const auto it = vocabulary_->find(
        absl::string_view(text.data() + start, end - start + 1));
    return it == vocabulary_->end() ? unknown_id_ : it->second;
  });
}

FeatureValue CharBigramFeatureFunction::Compute(const WorkspaceSet& workspaces,
                                                const Sentence& sentence,
                                                int focus) const {
  return ValueAt(workspaces, workspace_, focus, sentence.token_size() - 1,
                 outside_id_);
}

}  // namespace mobile
}  // namespace nlp_kelp
