#include "i18n/input/engine/hmm/internal/storage/forward_token_dictionary.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <utility>

#include "absl/base/casts.h"
#include "absl/log/log.h"
#include "absl/status/status.h"
#include "absl/strings/ascii.h"
#include "absl/strings/str_cat.h"
#include "i18n/input/engine/hmm/internal/storage/marisa_trie.h"
#include "i18n/input/engine/hmm/internal/storage/token_coding_utils.h"
#include "i18n/input/engine/hmm/internal/storage/unicode_block_encoding.h"
#include "i18n/input/engine/hmm/proto/dictionary_metadata.pb.h"
#include "i18n/input/engine/lib/internal/buffer_utils.h"
#include "i18n/input/engine/lib/internal/coding_utils.h"
#include "i18n/input/engine/lib/internal/storage_utils.h"
#include "keyboard/decoder/lexicon_interface.h"

namespace i18n_input {
namespace engine {
namespace hmm {

float ForwardTokenDictionary::kFullMatchGenerationLogProb = 0;
float ForwardTokenDictionary::kPrefixMatchGenerationLogProb = 0;
float ForwardTokenDictionary::kDefaultGenerationLogProb = 0;

namespace {

using ForwardMetaData = proto::ForwardTokenDictionaryMetaData;

util_registration::internal::StaticRegistrationToken
InitializeForwardTokenDictionaryClass() {
  // ln 0.9 and ln 0.1 in single precision.
  ForwardTokenDictionary::kFullMatchGenerationLogProb =
      absl::bit_cast<float>(uint32_t{0xBDD7C741});
  ForwardTokenDictionary::kPrefixMatchGenerationLogProb =
      absl::bit_cast<float>(uint32_t{0xC0135D8E});
  ForwardTokenDictionary::kDefaultGenerationLogProb = 0.0f;
  return RegisterDataModel<ForwardTokenDictionary>(
      ForwardTokenDictionary::kClassName, {ForwardTokenDictionary::kClassName},
      __FILE__);
}

const auto kForwardTokenDictionaryRegistration =
    InitializeForwardTokenDictionaryClass();

constexpr uint64_t kForwardDictionaryAlignment = 8;
constexpr char kEncodedTrieRefusal[] =
    "Only traverse operation is allowed on token dictionary "
    "with encoded token trie";
constexpr char kOneCharacterTargetOnly[] =
    "Only support target token of 1 character";
constexpr int32_t kForwardNoMatchIndex = std::numeric_limits<int32_t>::max();
constexpr uint64_t kForwardTargetStatusBit = uint64_t{1} << 32;

absl::Status ForwardDictionaryError(absl::string_view message) {
  return absl::InternalError(
      absl::StrCat("[ForwardTokenDictionary] ", message));
}

// The UTF-8 form of any 21-bit token code, surrogates included, so that
// every code of the tables has an encoded string that decodes back.
void AppendForwardTokenCodeUtf8(uint32_t code, std::string* out) {
  if (code < 0x80) {
    out->push_back(static_cast<char>(code));
  } else if (code < 0x800) {
    out->push_back(static_cast<char>(0xC0 | (code >> 6)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else if (code < 0x10000) {
    out->push_back(static_cast<char>(0xE0 | (code >> 12)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  } else {
    out->push_back(static_cast<char>(0xF0 | ((code >> 18) & 0x07)));
    out->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
    out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
  }
}

// Reads the character at `position`, its length taken from the lead byte
// (below 0xC0 one byte, then two, three, four). False for a character cut
// at the end or with a byte that is no continuation byte.
bool ReadForwardTokenCodeUtf8(const std::string& text, size_t position,
                              uint32_t* code, size_t* length) {
  const uint8_t lead = static_cast<uint8_t>(text[position]);
  size_t bytes = 1;
  uint32_t value = lead;
  if (lead >= 0xF0) {
    bytes = 4;
    value = lead & 0x07;
  } else if (lead >= 0xE0) {
    bytes = 3;
    value = lead & 0x0F;
  } else if (lead >= 0xC0) {
    bytes = 2;
    value = lead & 0x1F;
  }
  if (bytes > text.size() - position) return false;
  for (size_t i = 1; i < bytes; ++i) {
    const uint8_t next = static_cast<uint8_t>(text[position + i]);
    if ((next & 0xC0) != 0x80) return false;
    value = (value << 6) | (next & 0x3F);
  }
  *code = value;
  *length = bytes;
  return true;
}

// The range of codes a trie key stands for: its 4-byte value, or the one
// code of its node id when it has none.
void ForwardCodeRangeOfKey(const MemoryChunk& value, bool has_value,
                           uint32_t node_id, uint64_t* first, uint64_t* end) {
  if (has_value && value.GetSize() >= sizeof(uint32_t)) {
    uint32_t range = 0;
    std::memcpy(&range, value.GetConstBasePointer(), sizeof(range));
    *first = range & 0xFFFF;
    *end = range >> 16;
    return;
  }
  *first = node_id;
  *end = uint64_t{node_id} + 1;
}

// Key iterators carry no status; breadth-first searches do.
uint32_t ForwardTrieStatusOf(const TrieInterface::Iterator& /*iterator*/) {
  return 0;
}
uint32_t ForwardTrieStatusOf(const TrieInterface::BFSIterator& iterator) {
  uint32_t status = 0;
  iterator.GetStatusId(&status);
  return status;
}

}  // namespace

// Collects, scores and ranks the trie's matches.
template <typename TrieIterator>
class ForwardTokenDictionary::IteratorBase {
 public:
  virtual ~IteratorBase() { trie_iterator_->Destroy(); }

 protected:
  struct SortEntry {
    // Codes of keys without values are node ids, so wider than 16 bits.
    uint32_t code;
    int32_t key_length;
    float score;
    uint32_t status;
  };

  IteratorBase(const ForwardTokenDictionary* dictionary,
               TrieIterator* trie_iterator)
      : trie_iterator_(trie_iterator),
        dictionary_(dictionary),
        case_sensitive_(dictionary->metadata().case_sensitive()),
        target_as_source_(dictionary->metadata().target_as_source()) {}

  void ClearMatches() {
    matches_.clear();
    match_index_ = kForwardNoMatchIndex;
  }

  void CollectMatches() {
    matches_.clear();
    const ForwardTokenDictionary& d = *dictionary_;
    for (; !trie_iterator_->Done(); trie_iterator_->Next()) {
      uint32_t node_id = 0;
      std::string key;
      if (!trie_iterator_->GetNodeId(&node_id) ||
          !trie_iterator_->GetKey(&key)) {
        continue;
      }
      MemoryChunk value;
      const bool has_value = trie_iterator_->GetValue(&value);
      uint64_t first = 0;
      uint64_t end = 0;
      ForwardCodeRangeOfKey(value, has_value, node_id, &first, &end);
      const uint32_t status = ForwardTrieStatusOf(*trie_iterator_);
      const int32_t key_length = static_cast<int32_t>(key.size());
      for (uint64_t code = first; code < end; ++code) {
        // Ranges come from the data: codes past the tables name nothing.
        if (!d.HasTokenCode(code)) break;
        float score =
            d.TokenScore(code) + d.GenerationLogProb(key.size(), code);
        if (d.IsFullMatch(key.size(), code)) score = 0;
        matches_.push_back(
            {static_cast<uint32_t>(code), key_length, score, status});
      }
    }
    const size_t max = std::max(d.max_num_tokens_, 0);
    if (matches_.size() > max) {
      std::partial_sort(matches_.begin(), matches_.begin() + max,
                        matches_.end(), CompByScore);
    }
    match_index_ = 0;
  }

  bool MatchesDone() const {
    return match_index_ >= dictionary_->max_num_tokens_ ||
           static_cast<size_t>(match_index_) >= matches_.size();
  }

  void NextMatch() {
    if (match_index_ < kForwardNoMatchIndex) ++match_index_;
  }

  bool GetMatchValue(TokenValue* value) const {
    if (MatchesDone()) return false;
    const SortEntry& entry = matches_[match_index_];
    value->token_id = dictionary_->token_ids_->at(entry.code);
    value->language = static_cast<int16_t>(dictionary_->metadata().language());
    value->partial_match =
        !dictionary_->IsFullMatch(entry.key_length, entry.code);
    return dictionary_->UpdateEncodedString(value);
  }

  float MatchScore() const {
    if (MatchesDone()) return 0;
    const SortEntry& entry = matches_[match_index_];
    return dictionary_->GenerationLogProb(entry.key_length, entry.code);
  }

  const SortEntry* CurrentMatch() const {
    return MatchesDone() ? nullptr : &matches_[match_index_];
  }

  std::string Lowered(absl::string_view text) const {
    return case_sensitive_ ? std::string(text) : absl::AsciiStrToLower(text);
  }

  TrieIterator* const trie_iterator_;
  const ForwardTokenDictionary* const dictionary_;
  std::vector<SortEntry> matches_;
  int32_t match_index_ = kForwardNoMatchIndex;
  const bool case_sensitive_;
  const bool target_as_source_;

 private:
  // Higher scores first; equal scores by ascending code.
  static bool CompByScore(const SortEntry& a, const SortEntry& b) {
    if (a.score != b.score) return a.score > b.score;
    return a.code < b.code;
  }
};

class ForwardTokenDictionary::DFSIterator
    : public IteratorBase<TrieInterface::Iterator>,
      public TokenDictionaryIterator {
 public:
  DFSIterator(const ForwardTokenDictionary* dictionary,
              TrieInterface::Iterator* trie_iterator)
      : IteratorBase(dictionary, trie_iterator) {}

  bool PushSource(int category, int language,
                  const absl::string_view& text) override {
    if (!dictionary_->IsCompatible(category, language) || query_closed_ ||
        target_mode_) {
      return false;
    }
    pending_.push_back(Lowered(text));
    return true;
  }

  bool PushTarget(int category, int language,
                  const absl::string_view& text) override {
    if (target_as_source_) return PushSource(category, language, text);
    if (!dictionary_->IsCompatible(category, language) || !pending_.empty()) {
      return false;
    }
    pending_.emplace_back(text);
    target_language_ = language;
    target_mode_ = true;
    match_index_ = 0;
    return true;
  }

  bool PushSeparator() override {
    if (pending_.empty() || target_mode_) return true;
    query_closed_ = true;
    // The trie holds the pending segments last first.
    const size_t n = pending_.size();
    size_t agreeing = 0;
    while (agreeing < pushed_.size() && agreeing < n &&
           pushed_[agreeing] == pending_[n - 1 - agreeing]) {
      ++agreeing;
    }
    // An unchanged query is pushed again, to restart the trie's listing.
    if (agreeing == n) --agreeing;
    ClearMatches();
    while (pushed_.size() > agreeing) {
      if (!trie_iterator_->Pop()) return false;
      pushed_.pop_back();
    }
    for (size_t i = agreeing; i < n; ++i) {
      const std::string& segment = pending_[n - 1 - i];
      if (!trie_iterator_->Push(segment)) return false;
      pushed_.push_back(segment);
    }
    CollectMatches();
    return true;
  }

  bool Pop() override {
    ClearMatches();
    query_closed_ = false;
    target_mode_ = false;
    if (pending_.empty()) return false;
    pending_.pop_back();
    return true;
  }

  int GetNumQuerySegments() const override {
    return static_cast<int>(pending_.size());
  }

  bool GetTokenValue(TokenValue* value) const override {
    if (value == nullptr) return false;
    if (target_mode_) {
      return match_index_ == 0 &&
             dictionary_->MakeTargetTokenValue(pending_.front(),
                                               target_language_, value);
    }
    return GetMatchValue(value);
  }

  float GetScore() const override { return target_mode_ ? 0 : MatchScore(); }

  bool Done() const override {
    return target_mode_ ? match_index_ != 0 : MatchesDone();
  }

  void Next() override {
    if (target_mode_) {
      match_index_ = 1;
    } else {
      NextMatch();
    }
  }

  void Reset() override {
    target_mode_ = false;
    query_closed_ = false;
    pending_.clear();
    ClearMatches();
  }

  void Destroy() override { delete this; }

 private:
  ~DFSIterator() override = default;

  bool target_mode_ = false;
  bool query_closed_ = false;
  std::vector<std::string> pending_;
  int32_t target_language_ = kAnyLanguage;
  // What the trie iterator holds, in push order.
  std::vector<std::string> pushed_;
};

class ForwardTokenDictionary::BFSIterator
    : public IteratorBase<TrieInterface::BFSIterator>,
      public TokenDictionaryBFSIterator {
 public:
  BFSIterator(const ForwardTokenDictionary* dictionary,
              TrieInterface::BFSIterator* trie_iterator)
      : IteratorBase(dictionary, trie_iterator) {}

  void Add(const TokenDictBFSIteratorInput& input) override {
    if (!dictionary_->IsCompatible(input.category, input.language)) return;
    const ForwardMetaData& metadata = dictionary_->metadata();
    if (input.input_type == kTargetInput && !target_as_source_) {
      targets_[input.end_vertex].push_back(
          {input, std::string(input.text.data(), input.text.size())});
      return;
    }
    if (input.text == metadata.wildcard_token()) {
      for (const std::string& text : metadata.wildcard_expansions()) {
        trie_iterator_->Add(ToTrieBFSIteratorInput(input, text));
      }
      return;
    }
    const std::string text = Lowered(input.text);
    trie_iterator_->Add(ToTrieBFSIteratorInput(input, text));
  }

  void PrepareEntries(int vertex) override {
    trie_iterator_->PrepareEntries(vertex);
    CollectMatches();
    target_vertex_ = vertex;
    target_index_ = 0;
  }

  void ResetFrom(int vertex) override {
    trie_iterator_->ResetFrom(vertex);
    if (target_vertex_ >= vertex) {
      ClearMatches();
      target_vertex_ = -1;
      target_index_ = std::numeric_limits<size_t>::max();
    }
    targets_.erase(targets_.lower_bound(vertex), targets_.end());
  }

  bool GetStatusId(uint64_t* status) const override {
    if (status == nullptr || Done()) return false;
    if (TargetsRemain()) {
      *status = kForwardTargetStatusBit +
                (uint64_t{target_index_ & 0xFFFF} << 16) +
                (static_cast<uint32_t>(target_vertex_) & 0xFFFF);
      return true;
    }
    *status = CurrentMatch()->status;
    return true;
  }

  bool GetReversedLatticeEdgePath(
      uint64_t status,
      std::vector<lib::lattice::EdgeStub>* path) const override {
    if (path == nullptr) return false;
    if ((status & kForwardTargetStatusBit) == 0) {
      return trie_iterator_->GetReversedLatticeEdgePath(
          static_cast<uint32_t>(status), path);
    }
    const TokenDictBFSIteratorInput* input = TargetOfStatus(status);
    if (input == nullptr) return false;
    path->clear();
    path->push_back({input->end_vertex, input->edge_index});
    return true;
  }

  bool GetPathRange(uint64_t status,
                    lib::lattice::Range* range) const override {
    if (range == nullptr) return false;
    if ((status & kForwardTargetStatusBit) == 0) {
      return trie_iterator_->GetPathRange(static_cast<uint32_t>(status), range);
    }
    const TokenDictBFSIteratorInput* input = TargetOfStatus(status);
    if (input == nullptr) return false;
    range->start = input->start_vertex;
    range->end = input->end_vertex;
    return true;
  }

  bool GetPathWeight(uint64_t status, float* weight) const override {
    if (weight == nullptr) return false;
    if ((status & kForwardTargetStatusBit) == 0) {
      return trie_iterator_->GetPathWeight(static_cast<uint32_t>(status),
                                           weight);
    }
    const TokenDictBFSIteratorInput* input = TargetOfStatus(status);
    if (input == nullptr) return false;
    *weight = input->weight;
    return true;
  }

  bool GetTokenValue(TokenValue* value) const override {
    if (value == nullptr) return false;
    if (TargetsRemain()) {
      const StoredTarget& target = targets_.at(target_vertex_)[target_index_];
      return dictionary_->MakeTargetTokenValue(target.text,
                                               target.input.language, value);
    }
    return GetMatchValue(value);
  }

  float GetScore() const override { return TargetsRemain() ? 0 : MatchScore(); }

  // Target statuses name no trie path.
  uint32_t GetBitwiseProperty(uint64_t status) const override {
    if ((status & kForwardTargetStatusBit) != 0) return 0;
    return trie_iterator_->GetBitwiseProperty(static_cast<uint32_t>(status));
  }

  void Next() override {
    if (TargetsRemain()) {
      ++target_index_;
    } else {
      NextMatch();
    }
  }

  bool Done() const override { return !TargetsRemain() && MatchesDone(); }

  void SetPruner(BFSPrunerInterface* pruner) override {
    trie_iterator_->SetPruner(pruner);
  }

  void Destroy() override { delete this; }

 private:
  // A target input with its own copy of the text.
  struct StoredTarget {
    TokenDictBFSIteratorInput input;
    std::string text;
  };

  ~BFSIterator() override = default;

  bool TargetsRemain() const {
    if (target_vertex_ == -1) return false;
    const auto bucket = targets_.find(target_vertex_);
    return bucket != targets_.end() && target_index_ < bucket->second.size();
  }

  const TokenDictBFSIteratorInput* TargetOfStatus(uint64_t status) const {
    const int32_t vertex = static_cast<int32_t>(status & 0xFFFF);
    const size_t index = (status >> 16) & 0xFFFF;
    const auto bucket = targets_.find(vertex);
    if (bucket == targets_.end() || index >= bucket->second.size()) {
      return nullptr;
    }
    return &bucket->second[index].input;
  }

  // Target inputs by end vertex.
  std::map<int32_t, std::vector<StoredTarget>> targets_;
  int32_t target_vertex_ = -1;
  size_t target_index_ = std::numeric_limits<size_t>::max();
};

// The trie walked one byte of its edge labels per step. Node ids: bits
// 0-31 the traversable node, 32-47 the byte length of the label into it,
// 48-63 the position of the current byte in that label.
class ForwardTokenDictionary::TraversableLexiconImpl
    : public keyboard::decoder::LexiconInterface {
 public:
  explicit TraversableLexiconImpl(const ForwardTokenDictionary* dictionary)
      : dictionary_(dictionary) {
    if (!dictionary->metadata().encoded_token_trie()) return;
    const int32_t language = dictionary->metadata().language();
    encoding_ = std::make_unique<UnicodeBlockEncoding>(false);
    if (!encoding_->SetLanguage(language)) {
      LOG(ERROR) << "Failed to initialize UnicodeBlockEncoding for language: "
                 << language;
      encoding_.reset();
    }
  }

  keyboard::decoder::LexiconNode GetRootNode() const override {
    keyboard::decoder::LexiconNode root;
    uint32_t node = 0;
    dictionary_->trie_->GetRootTraversableNodeId(&node);
    root.label = 0;
    root.id = node;
    return root;
  }

  std::string GetKey(
      const keyboard::decoder::LexiconNode& node) const override {
    std::string key;
    if (!dictionary_->trie_->GetKeyByTraversableNodeId(NodeOf(node), &key)) {
      return "";
    }
    const uint64_t label_length = LabelLengthOf(node);
    if (label_length <= key.size()) {
      const uint64_t cut = key.size() - label_length + PositionOf(node) + 1;
      if (cut < key.size()) key.resize(cut);
    }
    if (encoding_ == nullptr) return key;
    std::string text;
    if (!encoding_->Decode(key, &text)) return "";
    return text;
  }

  void GetChildren(
      const keyboard::decoder::LexiconNode& node,
      std::vector<keyboard::decoder::LexiconNode>* children) const override {
    if (children == nullptr) return;
    children->clear();
    const TrieInterface& trie = *dictionary_->trie_;
    const uint64_t position = PositionOf(node);
    if (position + 1 < LabelLengthOf(node)) {
      std::string label;
      if (!trie.GetIncomeEdgeByTraversableNodeId(NodeOf(node), &label) ||
          position + 1 >= label.size()) {
        return;
      }
      children->push_back(
          {LabelOfByte(static_cast<uint8_t>(label[position + 1])),
           node.id + (uint64_t{1} << 48)});
      return;
    }
    std::vector<std::string> labels;
    std::vector<uint32_t> nodes;
    if (!trie.GetChildrenByTraversableNodeId(NodeOf(node), &labels, &nodes)) {
      return;
    }
    for (size_t i = 0; i < nodes.size() && i < labels.size(); ++i) {
      if (labels[i].empty()) continue;
      const uint64_t length = std::min<uint64_t>(labels[i].size(), 0xFFFF);
      children->push_back({LabelOfByte(static_cast<uint8_t>(labels[i][0])),
                           nodes[i] | (length << 32)});
    }
  }

  bool TermLogProb(const keyboard::decoder::LexiconNode& node,
                   float* log_prob) const override {
    if (PositionOf(node) + 1 != LabelLengthOf(node)) return false;
    const ForwardTokenDictionary& d = *dictionary_;
    uint32_t node_id = 0;
    if (!d.trie_->GetNodeIdByTraversableNodeId(NodeOf(node), &node_id)) {
      return false;
    }
    uint32_t code = node_id;
    MemoryChunk value;
    if (d.trie_->GetValue(node_id, 0, &value) &&
        value.GetSize() >= sizeof(uint16_t)) {
      uint16_t first = 0;
      std::memcpy(&first, value.GetConstBasePointer(), sizeof(first));
      code = first;
    }
    if (!d.HasTokenCode(code) ||
        (d.token_ids_->at(code) & kKoreanTokenBit) != 0) {
      return false;
    }
    if (log_prob != nullptr) *log_prob = d.TokenScore(code);
    return true;
  }

  bool PrefixLogProb(const keyboard::decoder::LexiconNode& node,
                     float* log_prob) const override {
    uint8_t index = 0;
    if (!dictionary_->PrefixScoreIndex(NodeOf(node), &index)) {
      if (log_prob != nullptr) *log_prob = 0;
      return false;
    }
    if (log_prob != nullptr)
      *log_prob = dictionary_->LogProbOfScoreIndex(index);
    return true;
  }

  bool HasPrefixProbabilities() const override {
    return dictionary_->prefix_scores_.GetSize() > 0;
  }

  bool EncodesCodepoints() const override { return true; }

 private:
  static uint32_t NodeOf(const keyboard::decoder::LexiconNode& node) {
    return static_cast<uint32_t>(node.id);
  }
  static uint64_t LabelLengthOf(const keyboard::decoder::LexiconNode& node) {
    return (node.id >> 32) & 0xFFFF;
  }
  static uint64_t PositionOf(const keyboard::decoder::LexiconNode& node) {
    return node.id >> 48;
  }

  // The code point a label byte stands for under the encoding, else the
  // byte.
  int32_t LabelOfByte(uint8_t byte) const {
    if (encoding_ == nullptr) return byte;
    std::string text;
    uint32_t code_point = 0;
    if (encoding_->Decode(std::string(1, static_cast<char>(byte)), &text) &&
        token_coding_utils::SingleCodePointOf(text, &code_point)) {
      return static_cast<int32_t>(code_point);
    }
    return byte;
  }

  const ForwardTokenDictionary* const dictionary_;
  std::unique_ptr<TokenEncodingInterface> encoding_;
};

ForwardTokenDictionary::ForwardTokenDictionary()
    : metadata_(std::make_unique<ForwardMetaData>()) {}

ForwardTokenDictionary::ForwardTokenDictionary(
    const ForwardMetaData& metadata, TrieInterface* trie,
    FlatVector<64>* token_ids, FlatVector<32>* token_scores,
    FlatVector<32>* token_meta, FlatVector<32>* token_codes,
    FlatVector<32>* token_node_ids, const MemoryChunk& prefix_scores,
    TokenEncodingInterface* custom_encoding)
    : metadata_(std::make_unique<ForwardMetaData>(metadata)),
      trie_(trie),
      token_ids_(token_ids),
      token_scores_(token_scores),
      token_meta_(token_meta),
      token_codes_(token_codes),
      token_node_ids_(token_node_ids),
      prefix_scores_(prefix_scores),
      custom_encoding_(custom_encoding) {
  loaded_ = trie_ != nullptr && token_ids_ != nullptr &&
            token_scores_ != nullptr && token_meta_ != nullptr &&
            token_codes_ != nullptr && token_node_ids_ != nullptr &&
            (metadata_->encoding_type() != ForwardMetaData::CUSTOM ||
             custom_encoding_ != nullptr) &&
            TableMismatch(*trie_, *token_ids_, *token_scores_, *token_meta_,
                          *token_codes_, *token_node_ids_, prefix_scores_)
                .empty();
  empty_token_id_ = ComputeEmptyTokenId();
}

ForwardTokenDictionary::~ForwardTokenDictionary() = default;

std::string ForwardTokenDictionary::TableMismatch(
    const TrieInterface& trie, const FlatVector<64>& token_ids,
    const FlatVector<32>& token_scores, const FlatVector<32>& token_meta,
    const FlatVector<32>& token_codes, const FlatVector<32>& token_node_ids,
    const MemoryChunk& prefix_scores) {
  if (token_scores.size() != token_ids.size()) {
    return "Failed to load the token scores table.";
  }
  if (token_meta.size() != token_ids.size()) {
    return "Failed to load the token meta table.";
  }
  if (token_node_ids.size() != token_codes.size()) {
    return "Failed to load the token node ids table.";
  }
  // Node ids index the table; an empty table is no table.
  if (prefix_scores.GetSize() != 0 && prefix_scores.GetSize() < trie.Size()) {
    return "Failed to read prefix scores table.";
  }
  return "";
}

absl::StatusOr<size_t> ForwardTokenDictionary::LoadFromMemoryChunk(
    const MemoryChunk& chunk, const std::string& /*load_option*/) {
  namespace su = engine::storage_utils;
  const uint64_t alignment = kForwardDictionaryAlignment;
  uint64_t position = 0;
  auto trie = std::make_unique<MarisaTrie>();
  if (su::LoadModelFromMemoryChunkAligned(chunk, alignment, &position,
                                          trie.get()) == 0) {
    return ForwardDictionaryError("Failed to load the underlying trie.");
  }
  std::string serialized;
  auto metadata = std::make_unique<ForwardMetaData>();
  if (!buffer_utils::ReadStringFromPtrWithLengthHeaderAligned(
          chunk.GetConstBasePointer(), chunk.GetSize(), alignment, &position,
          &serialized) ||
      !metadata->ParseFromString(serialized)) {
    return ForwardDictionaryError("Failed to load the meta data.");
  }
  auto token_ids = std::make_unique<FlatVector<64>>();
  if (su::LoadModelFromMemoryChunkAligned(chunk, alignment, &position,
                                          token_ids.get()) == 0) {
    return ForwardDictionaryError("Failed to load the token IDs table.");
  }
  std::unique_ptr<FlatVector<32>> tables[4];
  const char* const table_errors[4] = {
      "Failed to load the token scores table.",
      "Failed to load the token meta table.",
      "Failed to load the token codes table.",
      "Failed to load the token node ids table."};
  for (int i = 0; i < 4; ++i) {
    tables[i] = std::make_unique<FlatVector<32>>();
    if (su::LoadModelFromMemoryChunkAligned(chunk, alignment, &position,
                                            tables[i].get()) == 0) {
      return ForwardDictionaryError(table_errors[i]);
    }
  }
  std::unique_ptr<TokenEncodingInterface> custom_encoding;
  if (metadata->encoding_type() == ForwardMetaData::CUSTOM) {
    custom_encoding =
        su::CreateModelWithNameHeaderAligned<TokenEncodingInterface,
                                             TokenEncodingFactory>(
            chunk, alignment, &position);
    if (custom_encoding == nullptr) {
      return ForwardDictionaryError(
          "Failed to load the custom token encoding.");
    }
  }
  MemoryChunk prefix_scores;
  if (!buffer_utils::GetSubMemoryChunkWithLengthHeaderAligned(
          chunk, alignment, &position, &prefix_scores)) {
    return ForwardDictionaryError("Failed to read prefix scores table.");
  }
  const std::string mismatch =
      TableMismatch(*trie, *token_ids, *tables[0], *tables[1], *tables[2],
                    *tables[3], prefix_scores);
  if (!mismatch.empty()) return ForwardDictionaryError(mismatch);

  metadata_ = std::move(metadata);
  trie_ = std::move(trie);
  token_ids_ = std::move(token_ids);
  token_scores_ = std::move(tables[0]);
  token_meta_ = std::move(tables[1]);
  token_codes_ = std::move(tables[2]);
  token_node_ids_ = std::move(tables[3]);
  prefix_scores_ = prefix_scores;
  custom_encoding_ = std::move(custom_encoding);
  loaded_ = true;
  empty_token_id_ = 0;
  empty_token_id_ = ComputeEmptyTokenId();
  return position;
}

std::string ForwardTokenDictionary::GetClassName() const { return kClassName; }

bool ForwardTokenDictionary::Persist(
    StoragePersisterInterface* persister) const {
  namespace su = engine::storage_utils;
  if (persister == nullptr || !loaded_) return false;
  const uint64_t alignment = kForwardDictionaryAlignment;
  std::string serialized;
  if (!metadata_->SerializeToString(&serialized)) return false;
  if (!su::PersistModelAligned(*trie_, alignment, persister) ||
      !buffer_utils::PersistStringAligned(serialized, alignment, persister) ||
      !su::PersistModelAligned(*token_ids_, alignment, persister)) {
    return false;
  }
  for (const FlatVector<32>* table :
       {token_scores_.get(), token_meta_.get(), token_codes_.get(),
        token_node_ids_.get()}) {
    if (!su::PersistModelAligned(*table, alignment, persister)) return false;
  }
  if (metadata_->encoding_type() == ForwardMetaData::CUSTOM &&
      !su::PersistModelWithNameHeader8BytesAligned(*custom_encoding_,
                                                   persister)) {
    return false;
  }
  return buffer_utils::PersistMemoryChunkWith8BytesLengthHeaderAligned(
      prefix_scores_, alignment, persister);
}

uint64_t ForwardTokenDictionary::GetSerializedSizeInBytes() const {
  if (!loaded_) return 0;
  auto padded = [](uint64_t n) {
    return buffer_utils::PaddedSize(n, kForwardDictionaryAlignment);
  };
  uint64_t size = padded(trie_->GetSerializedSizeInBytes()) +
                  padded(sizeof(uint32_t) + metadata_->ByteSizeLong()) +
                  padded(token_ids_->GetSerializedSizeInBytes());
  for (const FlatVector<32>* table :
       {token_scores_.get(), token_meta_.get(), token_codes_.get(),
        token_node_ids_.get()}) {
    size += padded(table->GetSerializedSizeInBytes());
  }
  if (metadata_->encoding_type() == ForwardMetaData::CUSTOM) {
    size += padded(sizeof(uint32_t) + custom_encoding_->GetClassName().size()) +
            padded(custom_encoding_->GetSerializedSizeInBytes());
  }
  return size + sizeof(uint64_t) + padded(prefix_scores_.GetSize());
}

int32_t ForwardTokenDictionary::GetCategory() const {
  return loaded_ ? metadata_->category() : kNoTokenCategory;
}

int32_t ForwardTokenDictionary::GetLanguage() const {
  return loaded_ ? metadata_->language() : kAnyLanguage;
}

bool ForwardTokenDictionary::IsCompatible(int32_t category,
                                          int32_t language) const {
  return IsCompatibleTokenQuery(GetCategory(), GetLanguage(), category,
                                language);
}

bool ForwardTokenDictionary::EncodedTokenTrieRefusesIterators() const {
  if (!metadata_->encoded_token_trie()) return false;
  LOG(ERROR) << kEncodedTrieRefusal;
  return true;
}

TokenDictionaryIterator* ForwardTokenDictionary::GetIterator() const {
  if (!loaded_ || EncodedTokenTrieRefusesIterators()) return nullptr;
  TrieInterface::Iterator* const trie_iterator =
      trie_->GetKeyIterator(TrieInterface::kExactMatch);
  if (trie_iterator == nullptr) return nullptr;
  return new DFSIterator(this, trie_iterator);
}

TokenDictionaryBFSIterator* ForwardTokenDictionary::GetBFSIterator(
    const DictionaryIteratorOptions& options) const {
  if (!loaded_ || EncodedTokenTrieRefusesIterators()) return nullptr;
  TrieInterface::BFSIteratorOptions trie_options;
  trie_options.allow_epsilon = options.allow_epsilon;
  trie_options.allow_duplicate = options.allow_duplicate;
  TrieInterface::BFSIterator* const trie_iterator =
      trie_->GetBFSIterator(trie_options);
  if (trie_iterator == nullptr) return nullptr;
  return new BFSIterator(this, trie_iterator);
}

bool ForwardTokenDictionary::UpdateEncodedString(TokenValue* value) const {
  value->encoded_string.clear();
  if (empty_token_id_ != 0 && value->token_id == empty_token_id_) return true;
  switch (metadata_->encoding_type()) {
    case ForwardMetaData::VARINT:
      token_coding_utils::AppendVarintTokenCode(value->token_id,
                                                &value->encoded_string);
      return true;
    case ForwardMetaData::UTF8: {
      AppendForwardTokenCodeUtf8(
          static_cast<uint32_t>(value->token_id & kTokenPayloadMask),
          &value->encoded_string);
      const int32_t escaped = metadata_->replaced_byte();
      if (escaped != -1 && (value->token_id & kTargetCodePointBit) == 0) {
        for (char& byte : value->encoded_string) {
          if (static_cast<uint8_t>(byte) == static_cast<uint8_t>(escaped)) {
            byte = static_cast<char>(0xFF);
          }
        }
      }
      return true;
    }
    case ForwardMetaData::CUSTOM: {
      std::string token;
      if (custom_encoding_ == nullptr || !GetToken(*value, &token)) {
        return false;
      }
      return custom_encoding_->Encode(token, &value->encoded_string);
    }
  }
  LOG(ERROR) << "Unknown Encode type : "
             << static_cast<int>(metadata_->encoding_type());
  return false;
}

bool ForwardTokenDictionary::GetToken(const TokenValue& value,
                                      std::string* token) const {
  if (!loaded_ || token == nullptr) return false;
  if ((value.token_id & (kTargetCodePointBit | kCodePointBit)) != 0) {
    return token_coding_utils::CodePointTokenText(value.token_id, token);
  }
  return GetSourceTokenFromTokenCode(
      static_cast<uint32_t>(value.token_id & kTokenPayloadMask), token);
}

bool ForwardTokenDictionary::GetNodeIdByTokenCode(uint32_t code,
                                                  uint32_t* node_id) const {
  if (!loaded_) return false;
  uint32_t low = 0;
  uint32_t high = token_codes_->size();
  while (low < high) {
    const uint32_t middle = low + (high - low) / 2;
    if (token_codes_->at(middle) < code) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (low == token_codes_->size() || token_codes_->at(low) != code) {
    return false;
  }
  *node_id = token_node_ids_->at(low);
  return true;
}

bool ForwardTokenDictionary::GetSourceTokenFromTokenCode(
    uint32_t code, std::string* token) const {
  uint32_t node_id = 0;
  return token != nullptr && GetNodeIdByTokenCode(code, &node_id) &&
         trie_->GetKey(node_id, token);
}

bool ForwardTokenDictionary::GetTokenStringsFromEncodedString(
    int /*category*/, const std::string& encoded, int* position,
    std::vector<std::string>* tokens, std::vector<int>* languages) const {
  if (!loaded_ || position == nullptr || tokens == nullptr ||
      languages == nullptr || *position < 0 ||
      static_cast<size_t>(*position) > encoded.size()) {
    return false;
  }
  const int32_t language = metadata_->language();
  switch (metadata_->encoding_type()) {
    case ForwardMetaData::VARINT: {
      while (true) {
        const int start = *position;
        uint32_t code = 0;
        if (!coding_utils::DecodeUint32FromString(encoded, position, &code)) {
          break;
        }
        TokenValue value;
        value.token_id = token_coding_utils::TokenIdOfVarintTokenCode(
            code, metadata_->category());
        std::string token;
        if (!GetToken(value, &token)) {
          *position = start;
          break;
        }
        tokens->push_back(std::move(token));
        languages->push_back(language);
      }
      return static_cast<size_t>(*position) == encoded.size();
    }
    case ForwardMetaData::UTF8: {
      while (static_cast<size_t>(*position) < encoded.size()) {
        uint32_t code = 0;
        size_t length = 0;
        std::string token;
        if (!ReadForwardTokenCodeUtf8(encoded, *position, &code, &length) ||
            code == 0 || !GetSourceTokenFromTokenCode(code, &token)) {
          return false;
        }
        tokens->push_back(std::move(token));
        languages->push_back(language);
        *position += static_cast<int>(length);
      }
      return true;
    }
    case ForwardMetaData::CUSTOM: {
      if (custom_encoding_ == nullptr) return false;
      const size_t before = tokens->size();
      if (!custom_encoding_->DecodeToTokens(
              absl::string_view(encoded).substr(*position), tokens)) {
        tokens->resize(before);
        return false;
      }
      languages->resize(tokens->size(), language);
      *position = static_cast<int>(encoded.size());
      return true;
    }
  }
  LOG(ERROR) << "Unknown Encode type : "
             << static_cast<int>(metadata_->encoding_type());
  return false;
}

bool ForwardTokenDictionary::IsTokenStringReversed() const { return false; }

keyboard::decoder::LexiconInterface*
ForwardTokenDictionary::GetTraversableLexiconInterface(
    const std::string* /*name*/) const {
  uint32_t root = 0;
  if (!loaded_ || trie_ == nullptr || !trie_->GetRootTraversableNodeId(&root)) {
    return nullptr;
  }
  return new TraversableLexiconImpl(this);
}

bool ForwardTokenDictionary::HasTokenCode(uint64_t code) const {
  return code < token_ids_->size();
}

float ForwardTokenDictionary::LogProbOfScoreIndex(uint32_t index) const {
  return -quantizer_.Decode(index);
}

float ForwardTokenDictionary::TokenScore(uint32_t code) const {
  if (!metadata_->has_token_scores()) return 0;
  return LogProbOfScoreIndex(token_scores_->at(code));
}

bool ForwardTokenDictionary::IsFullMatch(uint32_t key_length,
                                         uint32_t code) const {
  return key_length == token_meta_->at(code);
}

float ForwardTokenDictionary::GenerationLogProb(uint32_t key_length,
                                                uint32_t code) const {
  if (!metadata_->has_prefix_scores()) return kDefaultGenerationLogProb;
  return IsFullMatch(key_length, code) ? kFullMatchGenerationLogProb
                                       : kPrefixMatchGenerationLogProb;
}

bool ForwardTokenDictionary::PrefixScoreIndex(uint32_t traversable_node,
                                              uint8_t* index) const {
  if (traversable_node >= prefix_scores_.GetSize()) return false;
  *index = static_cast<uint8_t>(
      prefix_scores_.GetConstBasePointer()[traversable_node]);
  return true;
}

bool ForwardTokenDictionary::MakeTargetTokenValue(absl::string_view text,
                                                  int32_t language,
                                                  TokenValue* value) const {
  uint32_t code_point = 0;
  if (!token_coding_utils::SingleCodePointOf(text, &code_point)) {
    LOG(ERROR) << kOneCharacterTargetOnly;
    return false;
  }
  value->language = static_cast<int16_t>(language);
  value->partial_match = false;
  value->token_id = (code_point & ~(uint64_t{1} << 26)) | kTargetCodePointBit |
                    TokenCategoryBits(metadata_->category());
  return UpdateEncodedString(value);
}

uint64_t ForwardTokenDictionary::ComputeEmptyTokenId() const {
  if (!loaded_ || !metadata_->has_empty_token() ||
      metadata_->encoded_token_trie()) {
    return 0;
  }
  TokenDictionaryBFSIterator* const iterator = GetBFSIterator();
  if (iterator == nullptr) return 0;
  const std::string& text = metadata_->empty_token();
  TokenDictBFSIteratorInput input;
  input.start_vertex = 0;
  input.end_vertex = 1;
  input.weight = 0;
  input.text = text;
  input.unit_count = 0;
  input.edge_index = 0;
  input.may_start_at_root = true;
  input.input_type = 1;
  input.category = metadata_->category();
  input.language = metadata_->language();
  iterator->Add(input);
  iterator->PrepareEntries(1);
  TokenValue value;
  if (!iterator->Done()) iterator->GetTokenValue(&value);
  iterator->Destroy();
  return value.token_id;
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
