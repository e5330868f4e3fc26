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

// The one-byte text "'".
bool IsApostrophe(const Token& ch) {
  return ch.word().size() == 1 && ch.word()[0] == '\'';
}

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
// costs far more than a look-up.
class BinarySegmenterImpl::LabelMemo {
 public:
  struct Key {
    std::vector<uint64_t> words;
    uint64_t hash = 0;
  };

  static void MakeKey(const std::vector<FeatureVector>& features, Key* key) {
    size_t size = 0;
    for (const FeatureVector& vector : features) size += 1 + 2 * vector.size();
    key->words.resize(size);
    uint64_t* word = key->words.data();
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
      lanes[i % 4] = (lanes[i % 4] + key->words[i]) * 0x9E3779B97F4A7C15u;
    }
    key->hash = lanes[0] ^ (lanes[1] >> 7) ^ (lanes[2] >> 19) ^
                (lanes[3] >> 31) ^ (lanes[1] << 13) ^ (lanes[2] << 29) ^
                (lanes[3] << 43);
  }
  // Room for the first keys of a text of `n` characters.
  void Reserve(size_t n) { entries_.reserve(std::min<size_t>(n, 1024)); }
  // Whether looking up still pays: text whose windows seldom recur (a
  // list of distinct words, say) is scored without it after a trial.
  bool Worthwhile() const {
    return lookups_ < kTrialLookups || hits_ * 8 >= lookups_;
  }
  // The label remembered for the key, or null.
  const int* Find(const Key& key) {
    ++lookups_;
    auto it = entries_.find(key.hash);
    if (it == entries_.end() || !SameKey(it->second, key)) return nullptr;
    ++hits_;
    return &it->second.label;
  }
  // Bounded, so that a long text costs bounded memory; past the bound, and
  // for a key whose hash another key holds, labels are computed without
  // being kept. A key left empty (the memo was not worthwhile) is not kept.
  void Remember(const Key& key, int label) {
    if (key.words.empty() || entries_.size() >= kMaxEntries) return;
    const Entry entry{stored_.size(), key.words.size(), label};
    if (entries_.emplace(key.hash, entry).second) {
      stored_.insert(stored_.end(), key.words.begin(), key.words.end());
    }
  }

 private:
  static constexpr size_t kMaxEntries = 1 << 15;
  static constexpr size_t kTrialLookups = 512;

  struct Entry {
    size_t offset;  // in stored_
    size_t size;
    int label;
  };

  bool SameKey(const Entry& entry, const Key& key) const {
    return entry.size == key.words.size() &&
           std::equal(key.words.begin(), key.words.end(),
                      stored_.begin() + entry.offset);
  }

  absl::flat_hash_map<uint64_t, Entry> entries_;
  std::vector<uint64_t> stored_;  // the remembered keys, one after another
  size_t lookups_ = 0;
  size_t hits_ = 0;
};

// Characters whose features the memo did not know, scored together: the
// network runs a batch of them faster than one at a time.
class BinarySegmenterImpl::PendingLabels {
 public:
  static constexpr int kCapacity = 32;

  PendingLabels(const BinarySegmenterImpl& segmenter, LabelMemo* memo,
                std::vector<int>* labels)
      : segmenter_(segmenter), memo_(memo), labels_(labels) {}

  // Room for the next character's features, which Add then queues; made
  // on first use, as short texts need few.
  std::vector<FeatureVector>* NextFeatures() {
    std::vector<FeatureVector>& features = items_[count_].features;
    if (features.empty()) {
      features.resize(segmenter_.extractor_.NumEmbeddings());
    }
    return &features;
  }
  LabelMemo::Key* NextKey() { return &items_[count_].key; }
  void Add(int position) {
    items_[count_++].position = position;
    if (count_ == kCapacity) Flush();
  }

  void Flush() {
    if (count_ == 0) return;
    batch_.clear();
    for (int i = 0; i < count_; ++i) batch_.push_back(&items_[i].features);
    segmenter_.network_->ComputeFinalScoresBatch(batch_, &scores_);
    for (int i = 0; i < count_; ++i) {
      const std::vector<float>& scores = scores_[i];
      // The first of equal scores wins.
      const int label =
          std::max_element(scores.begin(), scores.end()) - scores.begin();
      (*labels_)[items_[i].position] = label;
      memo_->Remember(items_[i].key, label);
    }
    count_ = 0;
  }

 private:
  struct Item {
    int position = 0;
    std::vector<FeatureVector> features;
    LabelMemo::Key key;
  };

  const BinarySegmenterImpl& segmenter_;
  LabelMemo* memo_;
  std::vector<int>* labels_;
  Item items_[kCapacity];
  int count_ = 0;
  std::vector<const std::vector<FeatureVector>*> batch_;
  std::vector<std::vector<float>> scores_;
};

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
  // One token per character: on an arena they cost no allocation each.
  google::protobuf::Arena arena;
  Sentence& sentence = *google::protobuf::Arena::CreateMessage<Sentence>(&arena);
  CreateOneCharacterTokens(text, &sentence);
  WorkspaceSet workspaces;
  workspaces.Reset(workspace_registry_);
  extractor_.Preprocess(&workspaces, &sentence);

  // Where the network decides depends on the text alone, so every label is
  // known before the words are put together.
  const bool english = language_ == i18n::languages::ENGLISH;
  const int n = sentence.token_size();
  std::vector<bool> is_break(n);
  std::vector<int> labels(n, 0);
  LabelMemo memo;
  memo.Reserve(n);
  PendingLabels pending(*this, &memo, &labels);
  bool previous_punctuation = false;
  for (int i = 0; i < n; ++i) {
    const Token& ch = sentence.token(i);
    is_break[i] = SegmenterUtils::IsBreakChar(ch.word());
    const bool punctuation =
        is_punctuation_or_symbol(ch.word().data(), ch.word().size());
    const bool next_apostrophe =
        i + 1 < n && IsApostrophe(sentence.token(i + 1));
    // English words run on unasked except around punctuation and before
    // an apostrophe.
    if (i > 0 && !is_break[i - 1] && !is_break[i] &&
        (!english || previous_punctuation || punctuation || next_apostrophe)) {
      std::vector<FeatureVector>* features = pending.NextFeatures();
      extractor_.ExtractFeatures(workspaces, sentence, i, features);
      LabelMemo::Key* key = pending.NextKey();
      key->words.clear();
      const int* label = nullptr;
      if (memo.Worthwhile()) {
        LabelMemo::MakeKey(*features, key);
        label = memo.Find(*key);
      }
      if (label != nullptr) {
        labels[i] = *label;
      } else {
        pending.Add(i);
      }
    }
    previous_punctuation = punctuation;
  }
  pending.Flush();

  std::vector<Token*> words;
  for (int i = 0; i < n; ++i) {
    const Token& ch = sentence.token(i);
    // A character that was not asked about continues the word unless a
    // break character stands on either side; asked, its label decides.
    const bool continues =
        i > 0 && !is_break[i - 1] && !is_break[i] && labels[i] != kNewWordLabel;
    if (continues && !words.empty()) {
      Token* word = words.back();
      word->mutable_word()->append(ch.word());
      word->set_end(ch.end());
    } else if (!is_break[i]) {
      Token* word = new Token;
      word->set_word(ch.word());
      word->set_start(ch.start());
      word->set_end(ch.end());
      words.push_back(word);
    }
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
