#include "nlp/kelp/components/segmentation/mobile/binary_segmenter.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>

#include "absl/container/flat_hash_map.h"
#include "absl/log/log.h"
#include "google/protobuf/arena.h"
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

// The labels of one text by the features that decide them. The network's
// scores depend only on each feature's type and value, so equal features
// give the label already computed, to the bit: a long text asks about the
// same few-character windows again and again, and one network evaluation
// costs a hundred times a look-up.
class BinarySegmenterImpl::LabelMemo {
 public:
  explicit LabelMemo(int num_embeddings) : features(num_embeddings) {}

  // Makes `features` the key that Find and Remember use.
  void MakeKey() {
    size_t size = 0;
    for (const FeatureVector& vector : features) size += 1 + 2 * vector.size();
    key_.resize(size);
    uint64_t* word = key_.data();
    for (const FeatureVector& vector : features) {
      *word++ = vector.size();
      for (int k = 0; k < vector.size(); ++k) {
        *word++ = reinterpret_cast<uintptr_t>(vector.type(k));
        *word++ = static_cast<uint64_t>(vector.value(k));
      }
    }
    // Four independent chains, which the processor runs side by side.
    uint64_t lanes[4] = {size, 1, 2, 3};
    for (size_t i = 0; i < size; ++i) {
      lanes[i % 4] = (lanes[i % 4] + key_[i]) * 0x9E3779B97F4A7C15u;
    }
    hash_ = lanes[0] ^ (lanes[1] >> 7) ^ (lanes[2] >> 19) ^ (lanes[3] >> 31) ^
            (lanes[1] << 13) ^ (lanes[2] << 29) ^ (lanes[3] << 43);
  }
  // The label remembered for the key, or null.
  const int* Find() const {
    auto it = entries_.find(hash_);
    if (it == entries_.end() || !SameKey(it->second)) return nullptr;
    return &it->second.label;
  }
  // Bounded, so that a long text costs bounded memory; past the bound, and
  // for a key whose hash another key holds, labels are computed without
  // being kept.
  void Remember(int label) {
    if (entries_.size() >= kMaxEntries) return;
    const Entry entry{stored_.size(), key_.size(), label};
    if (entries_.emplace(hash_, entry).second) {
      stored_.insert(stored_.end(), key_.begin(), key_.end());
    }
  }

  std::vector<FeatureVector> features;
  std::vector<float> scores;

 private:
  static constexpr size_t kMaxEntries = 1 << 15;

  struct Entry {
    size_t offset;  // in stored_
    size_t size;
    int label;
  };

  bool SameKey(const Entry& entry) const {
    return entry.size == key_.size() &&
           std::equal(key_.begin(), key_.end(),
                      stored_.begin() + entry.offset);
  }

  std::vector<uint64_t> key_;
  uint64_t hash_ = 0;
  absl::flat_hash_map<uint64_t, Entry> entries_;
  std::vector<uint64_t> stored_;  // the remembered keys, one after another
};

int BinarySegmenterImpl::PredictLabel(const Sentence& sentence, int position,
                                      const WorkspaceSet& workspaces) const {
  LabelMemo unused(extractor_.NumEmbeddings());
  return PredictLabel(sentence, position, workspaces, &unused);
}

int BinarySegmenterImpl::PredictLabel(const Sentence& sentence, int position,
                                      const WorkspaceSet& workspaces,
                                      LabelMemo* memo) const {
  extractor_.ExtractFeatures(workspaces, sentence, position, &memo->features);
  memo->MakeKey();
  if (const int* label = memo->Find()) return *label;
  network_->ComputeFinalScores(memo->features, &memo->scores);
  // The first of equal scores wins.
  const int label =
      std::max_element(memo->scores.begin(), memo->scores.end()) -
      memo->scores.begin();
  memo->Remember(label);
  return label;
}

void BinarySegmenterImpl::Tokenize(absl::string_view text,
                                   std::vector<Token*>* tokens) const {
  DeleteAll(tokens);
  if (!valid_) {
    LOG(WARNING) << "Tokenize invoked on invalid tokenizer";
    return;
  }
  // One token per character: on an arena they cost no allocation each.
  google::protobuf::Arena arena;
  Sentence& sentence = *google::protobuf::Arena::CreateMessage<Sentence>(&arena);
  CreateOneCharacterTokens(text, &sentence);
  WorkspaceSet workspaces;
  workspaces.Reset(workspace_registry_);
  extractor_.Preprocess(&workspaces, &sentence);

  const bool english = language_ == i18n::languages::ENGLISH;
  const int n = sentence.token_size();
  LabelMemo memo(extractor_.NumEmbeddings());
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
          !ask || PredictLabel(sentence, i, workspaces, &memo) != kNewWordLabel;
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
