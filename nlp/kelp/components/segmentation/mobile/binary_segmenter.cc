#include "nlp/kelp/components/segmentation/mobile/binary_segmenter.h"

#include <algorithm>
#include <utility>

#include "absl/log/log.h"
#include "i18n/utf8/char_properties.h"
#include "nlp/kelp/components/common/mobile/task_context.h"
#include "nlp/kelp/components/segmentation/mobile/binary_segmenter_impl.h"
#include "nlp/kelp/components/segmentation/mobile/model_provider.h"
#include "nlp/kelp/components/segmentation/mobile/segmenter_utils.h"
#include "nlp/kelp/mobile/sentence.pb.h"

namespace nlp_kelp {
namespace mobile {
namespace {

// Label 1: a new word starts at the character.
constexpr int kNewWordLabel = 1;

void DeleteAll(std::vector<Token*>* tokens) {
  for (Token* token : *tokens) delete token;
  tokens->clear();
}

}  // namespace

BinarySegmenterImpl::BinarySegmenterImpl(const std::string& provider_name) {
  const segmenter::ModelProvider* provider =
      segmenter::GetModelProvider(provider_name);
  if (provider == nullptr) {
    LOG(ERROR) << "Unable to get model provider " << provider_name;
    return;
  }
  const EmbeddingNetworkParams* params = provider->GetNnParams();
  if (params == nullptr) {
    LOG(ERROR) << "Unable to get NN params";
    return;
  }
  network_ = std::make_unique<EmbeddingNetwork>(params);
  const TaskContext* context = provider->GetTaskContext();
  if (context == nullptr) {
    LOG(ERROR) << "Unable to get TaskContext";
    return;
  }
  // The features find the provider again through this parameter.
  TaskContext own_context = *context;
  own_context.SetParameter(
      segmenter::ModelProvider::GetTaskContextParameterName(), provider_name);
  if (!Setup(&own_context)) return;
  if (!extractor_.Init(&own_context)) return;
  extractor_.RequestWorkspaces(&workspace_registry_);
  valid_ = true;
}

bool BinarySegmenterImpl::Setup(TaskContext* context) {
  if (!extractor_.Setup(context)) return false;
  return LanguageFromCode(context->Get("language", ""),
                                           &language_);
}

void BinarySegmenterImpl::CreateOneCharacterTokens(absl::string_view text,
                                                   Sentence* sentence) const {
  std::vector<absl::string_view> chars;
  SegmenterUtils::GetUTF8Chars(text, &chars);
  SegmenterUtils::SetCharsAsTokens(text, chars, sentence);
}

int BinarySegmenterImpl::PredictLabel(const Sentence& sentence, int position,
                                      const WorkspaceSet& workspaces) const {
  std::vector<FeatureVector> features(extractor_.NumEmbeddings());
  extractor_.ExtractFeatures(workspaces, sentence, position, &features);
  std::vector<float> scores;
  network_->ComputeFinalScores(features, &scores);
  // The first of equal scores wins.
  return std::max_element(scores.begin(), scores.end()) - scores.begin();
}

void BinarySegmenterImpl::Tokenize(absl::string_view text,
                                   std::vector<Token*>* tokens) const {
  DeleteAll(tokens);
  if (!valid_) {
    LOG(WARNING) << "Tokenize invoked on invalid tokenizer";
    return;
  }
  Sentence sentence;
  CreateOneCharacterTokens(text, &sentence);
  WorkspaceSet workspaces;
  workspaces.Reset(workspace_registry_);
  extractor_.Preprocess(&workspaces, &sentence);

  const bool english = language_ == i18n::languages::ENGLISH;
  const int n = sentence.token_size();
  std::vector<Token*> words;
  bool previous_break = false;
  bool previous_punctuation = false;
  for (int i = 0; i < n; ++i) {
    const Token& ch = sentence.token(i);
    const bool is_break = SegmenterUtils::IsBreakChar(ch.word());
    const bool punctuation =
        is_punctuation_or_symbol(ch.word().data(), ch.word().size());
    const bool next_apostrophe =
        i + 1 < n && sentence.token(i + 1).word() == "'";

    bool continues = false;
    if (i > 0 && !previous_break && !is_break) {
      // English words run on unasked except around punctuation and before
      // an apostrophe.
      const bool ask = !english || previous_punctuation || punctuation ||
                       next_apostrophe;
      continues =
          !ask || PredictLabel(sentence, i, workspaces) != kNewWordLabel;
    }
    if (continues && !words.empty()) {
      Token* word = words.back();
      word->mutable_word()->append(ch.word());
      word->set_end(ch.end());
    } else if (!is_break) {
      Token* word = new Token;
      word->set_word(ch.word());
      word->set_start(ch.start());
      word->set_end(ch.end());
      words.push_back(word);
    }
    previous_break = is_break;
    previous_punctuation = punctuation;
  }

  for (Token* word : words) {
    if (SegmenterUtils::IsValidSegment(sentence, *word)) {
      tokens->push_back(word);
    } else {
      delete word;
    }
  }
}

BinarySegmenter::BinarySegmenter(const std::string& provider_name)
    : impl_(std::make_unique<BinarySegmenterImpl>(provider_name)) {}

BinarySegmenter::~BinarySegmenter() = default;

bool BinarySegmenter::is_valid() const { return impl_->is_valid(); }

void BinarySegmenter::Tokenize(absl::string_view text,
                               std::vector<Token*>* tokens) const {
  impl_->Tokenize(text, tokens);
}

}  // namespace mobile
}  // namespace nlp_kelp
