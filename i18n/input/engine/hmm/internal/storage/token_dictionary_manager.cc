#include "i18n/input/engine/hmm/internal/storage/token_dictionary_manager.h"

#include <set>

#include "absl/log/log.h"
#include "i18n/input/engine/hmm/proto/data_setting.pb.h"

namespace i18n_input {
namespace engine {
namespace hmm {

const proto::SettingType kTokenDictionaryManagerDataSettingTypes[1] = {
    proto::TOKEN_DICTIONARY_DATA_SETTING};
const proto::SettingType kTokenDictionaryManagerForwardOrderDataSettingTypes
    [1] = {proto::FORWARD_TOKEN_DICTIONARY_DATA_SETTING};

namespace {

using DictionaryKey = std::pair<int, int>;
using DictionaryPtr = TokenDictionaryManager::DictionaryPtr;

constexpr int kMergedIndexShift = 48;
constexpr uint64_t kMergedStatusMask = (uint64_t{1} << kMergedIndexShift) - 1;

int TokenCategoryOf(uint64_t token_id) {
  return static_cast<int>((token_id >> kTokenCategoryShift) & 0x7);
}

// Whether a sub-iterator of this (category, language) takes a query.
bool SubIteratorTakes(const DictionaryKey& key, int category, int language) {
  return IsCompatibleTokenQuery(key.first, key.second, category, language);
}

// The (category, language) of each sub-iterator, as its dictionary
// reported them, and a reference to each dictionary read.
template <typename SubIterator>
class MergedIteratorBase {
 protected:
  void Record(const SubIterator* iterator, const DictionaryPtr& dictionary) {
    keys_[iterator] = {dictionary->GetCategory(), dictionary->GetLanguage()};
    dictionaries_.push_back(dictionary);
  }
  const DictionaryKey& KeyOf(const SubIterator* iterator) const {
    return keys_.at(iterator);
  }

 private:
  absl::node_hash_map<const SubIterator*, DictionaryKey> keys_;
  std::vector<DictionaryPtr> dictionaries_;
};

// The levels of a depth-first merged query: level 0 holds every
// sub-iterator, each accepted push one level more with the sub-iterators
// that took it.
class DFSMergedIterator : public MergedIteratorBase<TokenDictionaryIterator> {
 public:
  ~DFSMergedIterator() {
    if (levels_.empty()) return;
    for (TokenDictionaryIterator* const iterator : levels_[0]) {
      iterator->Destroy();
    }
  }

  void Append(TokenDictionaryIterator* iterator,
              const DictionaryPtr& dictionary) {
    if (levels_.empty()) levels_.emplace_back();
    levels_[0].push_back(iterator);
    Record(iterator, dictionary);
  }

  bool empty() const { return levels_.empty() || levels_[0].empty(); }

  void Reset() {
    if (levels_.empty()) return;
    for (TokenDictionaryIterator* const iterator : levels_[0]) {
      iterator->Reset();
    }
    levels_.resize(1);
    position_ = 0;
  }

  template <typename PushFunction>
  bool Push(int category, int language, PushFunction push) {
    if (empty()) return false;
    std::vector<TokenDictionaryIterator*> accepted;
    for (TokenDictionaryIterator* const iterator : levels_.back()) {
      if (!SubIteratorTakes(KeyOf(iterator), category, language)) continue;
      if (push(iterator)) accepted.push_back(iterator);
    }
    if (accepted.empty()) return false;
    levels_.push_back(std::move(accepted));
    position_ = 0;
    MoveToReadable();
    return true;
  }

  bool PushSeparator() {
    if (levels_.size() < 2) return false;
    for (TokenDictionaryIterator* const iterator : levels_.back()) {
      iterator->PushSeparator();
    }
    position_ = 0;
    MoveToReadable();
    return true;
  }

  bool Pop() {
    if (levels_.size() < 2) return false;
    for (TokenDictionaryIterator* const iterator : levels_.back()) {
      iterator->Pop();
    }
    levels_.pop_back();
    if (levels_.size() >= 2) {
      position_ = 0;
      MoveToReadable();
    }
    return true;
  }

  // A sub-iterator of the top level is being read.
  bool Reading() const {
    return levels_.size() >= 2 && position_ < levels_.back().size();
  }
  bool Done() const { return !Reading(); }
  TokenDictionaryIterator* Current() const { return levels_.back()[position_]; }

  // Next() on the current sub-iterator, then on to a readable one.
  void Advance() {
    Current()->Next();
    if (Current()->Done()) {
      ++position_;
      MoveToReadable();
    }
  }

  int GetNumQuerySegments() const {
    if (levels_.empty() || levels_.back().empty()) return 0;
    return levels_.back().back()->GetNumQuerySegments();
  }

 private:
  void MoveToReadable() {
    while (Reading() && Current()->Done()) ++position_;
  }

  std::vector<std::vector<TokenDictionaryIterator*>> levels_;
  size_t position_ = 0;
};

// Reads the whole top level at once into a list of matches; after a
// target push a (category, encoded string) seen before is dropped.
class ManagerIterator : public TokenDictionaryIterator {
 public:
  DFSMergedIterator* merged() { return &merged_; }

  bool PushSource(int category, int language,
                  const absl::string_view& text) override {
    source_ = true;
    ClearMatches();
    return merged_.Push(category, language,
                        [&](TokenDictionaryIterator* iterator) {
                          return iterator->PushSource(category, language, text);
                        });
  }

  bool PushTarget(int category, int language,
                  const absl::string_view& text) override {
    source_ = false;
    ClearMatches();
    return merged_.Push(category, language,
                        [&](TokenDictionaryIterator* iterator) {
                          return iterator->PushTarget(category, language, text);
                        });
  }

  bool PushSeparator() override {
    ClearMatches();
    return merged_.PushSeparator();
  }

  bool Pop() override {
    ClearMatches();
    return merged_.Pop();
  }

  int GetNumQuerySegments() const override {
    return merged_.GetNumQuerySegments();
  }

  bool GetTokenValue(TokenValue* value) const override {
    if (value == nullptr || Done()) return false;
    Prepare();
    if (index_ >= matches_.size()) return false;
    const TokenValue& match = matches_[index_].first;
    value->encoded_string = match.encoded_string;
    value->token_id = match.token_id;
    value->language = match.language;
    value->partial_match = match.partial_match;
    return true;
  }

  float GetScore() const override {
    Prepare();
    return index_ < matches_.size() ? matches_[index_].second : 0;
  }

  bool Done() const override {
    if (prepared_) return index_ >= matches_.size();
    return merged_.Done();
  }

  void Next() override {
    Prepare();
    ++index_;
  }

  void Reset() override {
    merged_.Reset();
    ClearMatches();
  }

  void Destroy() override { delete this; }

 private:
  ~ManagerIterator() override = default;

  void ClearMatches() {
    prepared_ = false;
    index_ = 0;
    matches_.clear();
  }

  // Consumes the top level's sub-iterators.
  void Prepare() const {
    if (prepared_) return;
    TokenValue token;
    while (merged_.Reading()) {
      TokenDictionaryIterator* const current = merged_.Current();
      if (!current->GetTokenValue(&token)) {
        merged_.Advance();
        continue;
      }
      if (!source_ &&
          !seen_targets_
               .emplace(TokenCategoryOf(token.token_id), token.encoded_string)
               .second) {
        merged_.Advance();
        continue;
      }
      matches_.emplace_back(token, current->GetScore());
      merged_.Advance();
    }
    seen_targets_.clear();
    prepared_ = true;
  }

  // Preparation runs on the first read, which callers make through const
  // operations.
  mutable DFSMergedIterator merged_;
  bool source_ = true;
  mutable bool prepared_ = false;
  mutable size_t index_ = 0;
  mutable std::vector<std::pair<TokenValue, float>> matches_;
  mutable std::set<std::pair<int, std::string>> seen_targets_;
};

// The sub-iterators' entries one sub-iterator after another; a target
// token whose (category, path start, encoded string) was listed since the
// last PrepareEntries is skipped.
class BFSMergedIterator : public TokenDictionaryBFSIterator,
                          public MergedIteratorBase<TokenDictionaryBFSIterator> {
 public:
  ~BFSMergedIterator() override {
    for (TokenDictionaryBFSIterator* const iterator : iterators_) {
      iterator->Destroy();
    }
  }

  void Append(TokenDictionaryBFSIterator* iterator,
              const DictionaryPtr& dictionary) {
    Record(iterator, dictionary);
    iterators_.push_back(iterator);
    prepared_vertex_ = 0;
    current_ = iterators_.size();
  }
  bool empty() const { return iterators_.empty(); }

  void Add(const TokenDictBFSIteratorInput& input) override {
    if (input.end_vertex <= prepared_vertex_) {
      prepared_vertex_ = 0;
      current_ = iterators_.size();
    }
    for (TokenDictionaryBFSIterator* const iterator : iterators_) {
      if (SubIteratorTakes(KeyOf(iterator), input.category, input.language)) {
        iterator->Add(input);
      }
    }
  }

  void PrepareEntries(int vertex) override {
    seen_targets_.clear();
    for (TokenDictionaryBFSIterator* const iterator : iterators_) {
      iterator->PrepareEntries(vertex);
    }
    prepared_vertex_ = vertex;
    current_ = FirstValidIndex(0);
  }

  void ResetFrom(int vertex) override {
    if (prepared_vertex_ >= vertex) {
      prepared_vertex_ = 0;
      current_ = iterators_.size();
    }
    for (TokenDictionaryBFSIterator* const iterator : iterators_) {
      iterator->ResetFrom(vertex);
    }
  }

  bool GetStatusId(uint64_t* status) const override {
    if (status == nullptr || Done() ||
        !iterators_[current_]->GetStatusId(status)) {
      return false;
    }
    *status = (*status & kMergedStatusMask) |
              (static_cast<uint64_t>(current_) << kMergedIndexShift);
    return true;
  }

  bool GetReversedLatticeEdgePath(
      uint64_t status,
      std::vector<lib::lattice::EdgeStub>* path) const override {
    const TokenDictionaryBFSIterator* const owner = OwnerOf(status);
    return owner != nullptr &&
           owner->GetReversedLatticeEdgePath(status & kMergedStatusMask, path);
  }

  bool GetPathRange(uint64_t status,
                    lib::lattice::Range* range) const override {
    const TokenDictionaryBFSIterator* const owner = OwnerOf(status);
    return owner != nullptr &&
           owner->GetPathRange(status & kMergedStatusMask, range);
  }

  bool GetPathWeight(uint64_t status, float* weight) const override {
    const TokenDictionaryBFSIterator* const owner = OwnerOf(status);
    return owner != nullptr &&
           owner->GetPathWeight(status & kMergedStatusMask, weight);
  }

  uint32_t GetBitwiseProperty(uint64_t status) const override {
    const TokenDictionaryBFSIterator* const owner = OwnerOf(status);
    return owner == nullptr
               ? 0
               : owner->GetBitwiseProperty(status & kMergedStatusMask);
  }

  bool GetTokenValue(TokenValue* value) const override {
    if (value == nullptr || Done()) return false;
    value->encoded_string = token_.encoded_string;
    value->token_id = token_.token_id;
    value->language = token_.language;
    value->partial_match = token_.partial_match;
    return true;
  }

  float GetScore() const override {
    return Done() ? 0 : iterators_[current_]->GetScore();
  }

  void Next() override {
    if (Done()) return;
    iterators_[current_]->Next();
    current_ = FirstValidIndex(current_);
  }

  bool Done() const override { return current_ >= iterators_.size(); }

  void SetPruner(BFSPrunerInterface* pruner) override {
    for (TokenDictionaryBFSIterator* const iterator : iterators_) {
      iterator->SetPruner(pruner);
    }
  }

  void Destroy() override { delete this; }

 private:
  // Null when bits 48-63 name no sub-iterator.
  const TokenDictionaryBFSIterator* OwnerOf(uint64_t status) const {
    const uint64_t index = status >> kMergedIndexShift;
    return index < iterators_.size() ? iterators_[index] : nullptr;
  }

  size_t FirstValidIndex(size_t index) {
    while (index < iterators_.size()) {
      TokenDictionaryBFSIterator* const iterator = iterators_[index];
      if (iterator->Done()) {
        ++index;
        continue;
      }
      token_ = TokenValue();
      iterator->GetTokenValue(&token_);
      if ((token_.token_id & kTargetCodePointBit) == 0) return index;
      uint64_t status = 0;
      lib::lattice::Range range;
      if (iterator->GetStatusId(&status)) iterator->GetPathRange(status, &range);
      const uint64_t key =
          static_cast<uint32_t>(TokenCategoryOf(token_.token_id)) |
          (uint64_t{static_cast<uint32_t>(range.start)} << 32);
      if (seen_targets_.emplace(key, token_.encoded_string).second) {
        return index;
      }
      iterator->Next();
    }
    return iterators_.size();
  }

  std::vector<TokenDictionaryBFSIterator*> iterators_;
  int64_t prepared_vertex_ = 0;
  size_t current_ = 0;
  TokenValue token_;
  std::set<std::pair<uint64_t, std::string>> seen_targets_;
};

}  // namespace

TokenDictionaryManager::TokenDictionaryManager(DataManager* data_manager,
                                               SettingManager* setting_manager,
                                               const std::string& engine_id,
                                               const std::string& user_id,
                                               bool forward_order)
    : engine_id_(engine_id),
      user_id_(user_id),
      forward_order_(forward_order),
      data_manager_(data_manager),
      setting_client_(setting_manager, engine_id, user_id,
                      forward_order
                          ? kTokenDictionaryManagerForwardOrderDataSettingTypes
                          : kTokenDictionaryManagerDataSettingTypes,
                      1, this) {}

TokenDictionaryManager::~TokenDictionaryManager() = default;

proto::SettingType TokenDictionaryManager::setting_type() const {
  return forward_order_ ? kTokenDictionaryManagerForwardOrderDataSettingTypes[0]
                        : kTokenDictionaryManagerDataSettingTypes[0];
}

void TokenDictionaryManager::OnSettingChanged(proto::SettingType /*type*/,
                                              const std::string& setting) {
  ReloadTokenDictionaryData(setting);
}

void TokenDictionaryManager::ReloadTokenDictionaryData(
    const std::string& setting) {
  ReleaseTokenDictionaries();
  proto::TokenDictionaryDataSetting parsed;
  if (!parsed.ParseFromString(setting)) {
    LOG(ERROR) << "Unable to parse dictionary setting string.";
    return;
  }
  if (data_manager_ == nullptr) return;
  for (const proto::DictionaryIteratorOptions& options :
       parsed.dictionary_iterator_options()) {
    const DictionaryPtr dictionary(
        data_manager_->RefAndGetDataModel(options.data_id()),
        options.data_id());
    if (dictionary == nullptr) {
      LOG(ERROR) << "Unknown token dictionary data id (in dict iter options) : "
                 << options.data_id();
      continue;
    }
    iterator_options_.emplace(
        dictionary.get(), DataManager::GetDictionaryIteratorOptions(options));
  }
  int32_t category = kNoTokenCategory;
  int32_t language = -1;
  for (const std::string& data_id : parsed.token_dictionary_data_id()) {
    DictionaryPtr dictionary(data_manager_->RefAndGetDataModel(data_id),
                             data_id);
    if (dictionary == nullptr) {
      LOG(ERROR) << "Unknown token dictionary data id : " << data_id;
      continue;
    }
    const int32_t dictionary_category = dictionary->GetCategory();
    const int32_t dictionary_language = dictionary->GetLanguage();
    dictionaries_.emplace(DictionaryKey(dictionary_category,
                                        dictionary_language),
                          std::move(dictionary));
    if (category == kNoTokenCategory) {
      category = dictionary_category;
    } else if (category != dictionary_category) {
      category = kAnyTokenCategory;
    }
    if (language == -1) {
      language = dictionary_language;
    } else if (language != dictionary_language) {
      language = kAnyLanguage;
    }
  }
  category_ = category;
  language_ = language == -1 ? kAnyLanguage : language;
  if (dictionaries_.empty()) return;
  token_string_reversed_ =
      dictionaries_.begin()->second->IsTokenStringReversed();
  for (const auto& entry : dictionaries_) {
    if (entry.second->IsTokenStringReversed() != token_string_reversed_) {
      LOG(ERROR) << "All underlying token dictionaries must have the same "
                    "IsUsingReversedToken setting.";
    }
  }
}

std::string TokenDictionaryManager::GetClassName() const {
  return "TokenDictionaryManager";
}

bool TokenDictionaryManager::Persist(
    StoragePersisterInterface* /*persister*/) const {
  return false;
}

uint64_t TokenDictionaryManager::GetSerializedSizeInBytes() const { return 0; }

TokenDictionaryIterator* TokenDictionaryManager::GetIterator() const {
  auto* const iterator = new ManagerIterator();
  for (const auto& entry : dictionaries_) {
    TokenDictionaryIterator* const sub_iterator = entry.second->GetIterator();
    if (sub_iterator == nullptr) continue;
    iterator->merged()->Append(sub_iterator, entry.second);
  }
  if (iterator->merged()->empty()) {
    iterator->Destroy();
    return nullptr;
  }
  iterator->Reset();
  return iterator;
}

TokenDictionaryBFSIterator* TokenDictionaryManager::GetBFSIterator() const {
  auto* const iterator = new BFSMergedIterator();
  for (const auto& entry : dictionaries_) {
    const auto options = iterator_options_.find(entry.second.get());
    TokenDictionaryBFSIterator* const sub_iterator =
        options == iterator_options_.end()
            ? entry.second->GetBFSIterator()
            : entry.second->GetBFSIterator(options->second);
    if (sub_iterator == nullptr) continue;
    iterator->Append(sub_iterator, entry.second);
  }
  if (iterator->empty()) {
    iterator->Destroy();
    return nullptr;
  }
  return iterator;
}

const TokenDictionaryInterface* TokenDictionaryManager::GetTokenDictionary(
    const TokenValue& value) const {
  const int category = TokenCategoryOf(value.token_id);
  if ((value.token_id & (kTargetCodePointBit | kCodePointBit)) != 0) {
    const auto found = dictionaries_.lower_bound(DictionaryKey(category, 0));
    if (found == dictionaries_.end() || found->first.first != category) {
      return nullptr;
    }
    return found->second.get();
  }
  const auto found =
      dictionaries_.find(DictionaryKey(category, value.language));
  return found == dictionaries_.end() ? nullptr : found->second.get();
}

bool TokenDictionaryManager::UpdateEncodedString(TokenValue* value) const {
  if (value == nullptr) return false;
  const TokenDictionaryInterface* const dictionary = GetTokenDictionary(*value);
  return dictionary != nullptr && dictionary->UpdateEncodedString(value);
}

bool TokenDictionaryManager::GetToken(const TokenValue& value,
                                      std::string* token) const {
  const TokenDictionaryInterface* const dictionary = GetTokenDictionary(value);
  return dictionary != nullptr && dictionary->GetToken(value, token);
}

bool TokenDictionaryManager::GetTokenStringsFromEncodedString(
    int category, const std::string& encoded, int* position,
    std::vector<std::string>* tokens, std::vector<int>* languages) const {
  if (category == kAnyTokenCategory || category == kNoTokenCategory ||
      position == nullptr) {
    return false;
  }
  while (true) {
    const int start = *position;
    for (const auto& entry : dictionaries_) {
      if (entry.second->GetCategory() != category) continue;
      if (entry.second->GetTokenStringsFromEncodedString(
              category, encoded, position, tokens, languages)) {
        return true;
      }
    }
    // Another pass only after progress, so that the walk ends.
    if (*position <= start) return false;
  }
}

std::vector<const proto::TokenDictionaryMetaData*>
TokenDictionaryManager::GetTokenDictionaryMetaDatas() const {
  std::vector<const proto::TokenDictionaryMetaData*> metadatas;
  for (const auto& entry : dictionaries_) {
    if (const proto::TokenDictionaryMetaData* const metadata =
            entry.second->GetTokenDictionaryMetaData()) {
      metadatas.push_back(metadata);
    }
  }
  return metadatas;
}

void TokenDictionaryManager::ReleaseTokenDictionaries() {
  dictionaries_.clear();
  iterator_options_.clear();
}

bool TokenDictionaryManager::RefreshData() {
  if (setting_client_.RefreshSetting()) return true;
  return RefreshTokenDictionaryDataIfObsoleted();
}

bool TokenDictionaryManager::RefreshTokenDictionaryDataIfObsoleted() {
  for (const auto& entry : dictionaries_) {
    if (entry.second.handle() == nullptr ||
        !entry.second.handle()->IsObsolete()) {
      continue;
    }
    const std::string* const setting =
        setting_client_.GetSetting(setting_type());
    if (setting == nullptr) {
      LOG(ERROR) << "Unable to get token dictionary data setting.";
      return false;
    }
    // The reload replaces the map being walked: copy the setting first.
    ReloadTokenDictionaryData(std::string(*setting));
    return true;
  }
  return false;
}

bool TokenDictionaryManager::ResetUserId(const std::string& user_id) {
  user_id_ = user_id;
  setting_client_.ResetUserId(user_id);
  return RefreshTokenDictionaryDataIfObsoleted();
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
