#include "i18n/input/engine/hmm/internal/storage/korean_token_dictionary.h"

#include <utility>

#include "absl/strings/str_split.h"
#include "i18n/input/engine/hmm/internal/storage/korean_bfs_target_entries.h"
#include "i18n/input/engine/hmm/internal/storage/token_coding_utils.h"
#include "i18n/input/engine/lib/internal/string_utils.h"
#include "util/utf8/internal/rune.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

const auto kKoreanTokenDictionaryRegistration =
    RegisterDataModel<KoreanTokenDictionary>(
        KoreanTokenDictionary::kClassName,
        {KoreanTokenDictionary::kClassName}, __FILE__);

constexpr char kKoreanTokenSeparator[] = " ";
constexpr char kKoreanEmptyToken[] = "%";

constexpr Rune kFirstHangulSyllable = 0xAC00;
constexpr Rune kLastHangulSyllable = 0xD7A3;
constexpr int kHangulSyllablesPerInitial = 588;
constexpr int kHangulFinalsPerVowel = 28;

// Compatibility jamo of the initial, vowel and final indexes; compound
// vowels and finals are split into their letters.
constexpr const char* kInitialConsonants[19] = {
    "ㄱ", "ㄲ", "ㄴ", "ㄷ", "ㄸ", "ㄹ", "ㅁ", "ㅂ", "ㅃ", "ㅅ",
    "ㅆ", "ㅇ", "ㅈ", "ㅉ", "ㅊ", "ㅋ", "ㅌ", "ㅍ", "ㅎ"};
constexpr const char* kVowels[21] = {
    "ㅏ",   "ㅐ",   "ㅑ",   "ㅒ",   "ㅓ",   "ㅔ", "ㅕ",
    "ㅖ",   "ㅗ",   "ㅗㅏ", "ㅗㅐ", "ㅗㅣ", "ㅛ", "ㅜ",
    "ㅜㅓ", "ㅜㅔ", "ㅜㅣ", "ㅠ",   "ㅡ",   "ㅡㅣ", "ㅣ"};
constexpr const char* kFinalConsonants[28] = {
    "",     "ㄱ",   "ㄲ",   "ㄱㅅ", "ㄴ",   "ㄴㅈ", "ㄴㅎ",
    "ㄷ",   "ㄹ",   "ㄹㄱ", "ㄹㅁ", "ㄹㅂ", "ㄹㅅ", "ㄹㅌ",
    "ㄹㅍ", "ㄹㅎ", "ㅁ",   "ㅂ",   "ㅂㅅ", "ㅅ",   "ㅆ",
    "ㅇ",   "ㅈ",   "ㅊ",   "ㅋ",   "ㅌ",   "ㅍ",   "ㅎ"};

uint64_t KoreanCodePointTokenId(uint32_t code_point, int32_t category) {
  return code_point | kTargetCodePointBit | TokenCategoryBits(category);
}

}  // namespace

// ------------------------------------------------------------ Iterator --

KoreanTokenDictionary::Iterator::Iterator(
    const KoreanTokenDictionary* dictionary,
    TrieInterface::Iterator* trie_iterator)
    : TrieTokenIterator(trie_iterator, dictionary->category_,
                        dictionary->language_),
      dictionary_(dictionary) {}

bool KoreanTokenDictionary::Iterator::PushSource(
    int category, int language, const absl::string_view& text) {
  if (target_mode_ || !Compatible(category, language)) return false;
  std::string jamo;
  if (!GetJamoFromHangul(text, &jamo)) return trie_iterator_->Push(text);
  if (dictionary_->reversed_keys()) {
    jamo = string_utils::ReverseUTF8String(jamo);
  }
  return trie_iterator_->Push(jamo);
}

bool KoreanTokenDictionary::Iterator::GetTokenValue(TokenValue* value) const {
  if (value == nullptr || Done()) return false;
  if (target_mode_) {
    value->token_id =
        KoreanCodePointTokenId(target_code_point_, dictionary_->GetCategory());
    value->language = static_cast<int16_t>(target_language_);
    return dictionary_->UpdateEncodedString(value);
  }
  uint64_t token_id = 0;
  if (!ReadTrieTokenId(&token_id)) return false;
  value->language = static_cast<int16_t>(language_);
  value->token_id = token_id;
  std::string key;
  if (!trie_iterator_->GetKey(&key)) return false;
  return UpdateEncodedStringFromToken(dictionary_->TextOrderKey(key), value);
}

// --------------------------------------------------------- BFSIterator --

// Target characters first, then the trie's matches, at each vertex.
class KoreanTokenDictionary::BFSIterator : public TokenDictionaryBFSIterator {
 public:
  // Takes the trie's breadth-first iterator.
  BFSIterator(const KoreanTokenDictionary* dictionary,
              TrieInterface::BFSIterator* trie_iterator)
      : trie_iterator_(trie_iterator), dictionary_(dictionary) {}

  void Add(const TokenDictBFSIteratorInput& input) override {
    if (!IsCompatibleTokenQuery(dictionary_->category_,
                                dictionary_->language_, input.category,
                                input.language)) {
      return;
    }
    if (input.input_type == kTargetInput) {
      targets_.Add(input);
      return;
    }
    // Source letters go in as typed, whatever the key order.
    std::string jamo;
    if (GetJamoFromHangul(input.text, &jamo)) {
      trie_iterator_->Add(ToTrieBFSIteratorInput(input, jamo));
    } else {
      trie_iterator_->Add(ToTrieBFSIteratorInput(input, input.text));
    }
  }

  void PrepareEntries(int vertex) override {
    trie_iterator_->PrepareEntries(vertex);
    targets_.PrepareEntries(vertex);
  }

  void ResetFrom(int vertex) override {
    trie_iterator_->ResetFrom(vertex);
    targets_.ResetFrom(vertex);
  }

  bool GetStatusId(uint64_t* status) const override {
    if (status == nullptr || Done()) return false;
    if (targets_.Remain()) {
      *status = targets_.GetStatusId();
      return true;
    }
    uint32_t trie_status = 0;
    if (!trie_iterator_->GetStatusId(&trie_status)) return false;
    *status = trie_status;
    return true;
  }

  bool GetReversedLatticeEdgePath(
      uint64_t status,
      std::vector<lib::lattice::EdgeStub>* path) const override {
    if (KoreanBFSTargetEntries::IsTargetStatus(status)) {
      return targets_.GetReversedLatticeEdgePath(status, path);
    }
    return path != nullptr && trie_iterator_->GetReversedLatticeEdgePath(
                                  static_cast<uint32_t>(status), path);
  }

  bool GetPathRange(uint64_t status,
                    lib::lattice::Range* range) const override {
    if (KoreanBFSTargetEntries::IsTargetStatus(status)) {
      return targets_.GetPathRange(status, range);
    }
    return range != nullptr &&
           trie_iterator_->GetPathRange(static_cast<uint32_t>(status), range);
  }

  bool GetPathWeight(uint64_t status, float* weight) const override {
    if (KoreanBFSTargetEntries::IsTargetStatus(status)) {
      return targets_.GetPathWeight(status, weight);
    }
    return weight != nullptr && trie_iterator_->GetPathWeight(
                                    static_cast<uint32_t>(status), weight);
  }

  bool GetTokenValue(TokenValue* value) const override {
    if (value == nullptr || Done()) return false;
    if (targets_.Remain()) {
      return targets_.GetTokenValue(dictionary_->GetCategory(),
                                    dictionary_->GetLanguage(), value);
    }
    MemoryChunk stored;
    uint64_t token_id = 0;
    if (!trie_iterator_->GetValue(&stored) ||
        !TrieTokenTables::TokenIdOfValue(stored, &token_id)) {
      return false;
    }
    value->token_id = token_id;
    value->language = static_cast<int16_t>(dictionary_->language_);
    std::string key;
    if (!trie_iterator_->GetKey(&key)) return false;
    return UpdateEncodedStringFromToken(dictionary_->TextOrderKey(key), value);
  }

  float GetScore() const override { return 0; }

  void Next() override {
    if (targets_.Remain()) {
      targets_.Next();
    } else {
      trie_iterator_->Next();
    }
  }

  bool Done() const override {
    return !targets_.Remain() && trie_iterator_->Done();
  }

  void SetPruner(BFSPrunerInterface* pruner) override {
    trie_iterator_->SetPruner(pruner);
  }

  void Destroy() override { delete this; }

 private:
  ~BFSIterator() override { trie_iterator_->Destroy(); }

  TrieInterface::BFSIterator* const trie_iterator_;
  const KoreanTokenDictionary* const dictionary_;
  KoreanBFSTargetEntries targets_;
};

// ---------------------------------------------------------- dictionary --

KoreanTokenDictionary::KoreanTokenDictionary() { InitializeEmptyTokenId(); }

KoreanTokenDictionary::KoreanTokenDictionary(int32_t category,
                                             int32_t language,
                                             bool reversed_keys,
                                             TrieInterface* trie,
                                             FlatVector<64>* token_ids,
                                             FlatVector<32>* node_ids)
    : category_(category),
      language_(language),
      flags_(reversed_keys ? kReversedKeysFlag : 0),
      tables_(trie, token_ids, node_ids) {
  loaded_ = tables_.Matched();
  InitializeEmptyTokenId();
}

KoreanTokenDictionary::~KoreanTokenDictionary() = default;

absl::StatusOr<size_t> KoreanTokenDictionary::LoadFromMemoryChunk(
    const MemoryChunk& chunk, const std::string& /*load_option*/) {
  TrieTokenTables::Fields fields;
  const absl::StatusOr<size_t> used =
      TrieTokenTables::Load(chunk, kClassName, "flags", &tables_, &fields);
  if (!used.ok()) return used;
  category_ = fields[0];
  language_ = fields[1];
  flags_ = fields[2];
  loaded_ = true;
  InitializeEmptyTokenId();
  return used;
}

std::string KoreanTokenDictionary::GetClassName() const { return kClassName; }

bool KoreanTokenDictionary::Persist(
    StoragePersisterInterface* persister) const {
  return loaded_ && tables_.Persist({category_, language_, flags_}, persister);
}

uint64_t KoreanTokenDictionary::GetSerializedSizeInBytes() const {
  return loaded_ ? tables_.GetSerializedSizeInBytes() : 0;
}

int32_t KoreanTokenDictionary::GetCategory() const {
  return loaded_ ? category_ : kNoTokenCategory;
}

int32_t KoreanTokenDictionary::GetLanguage() const {
  return loaded_ ? language_ : kAnyLanguage;
}

TokenDictionaryIterator* KoreanTokenDictionary::GetIterator() const {
  if (!loaded_) return nullptr;
  TrieInterface::Iterator* const trie_iterator =
      tables_.trie().GetKeyIterator(TrieInterface::kExactMatch);
  if (trie_iterator == nullptr) return nullptr;
  return new Iterator(this, trie_iterator);
}

TokenDictionaryBFSIterator* KoreanTokenDictionary::GetBFSIterator() const {
  if (!loaded_) return nullptr;
  // The defaults: epsilon edges, no duplicates, exact matches.
  const TrieInterface::BFSIteratorOptions options;
  TrieInterface::BFSIterator* const trie_iterator =
      tables_.trie().GetBFSIterator(options);
  if (trie_iterator == nullptr) return nullptr;
  return new BFSIterator(this, trie_iterator);
}

bool KoreanTokenDictionary::UpdateEncodedString(TokenValue* value) const {
  if ((value->token_id & kTargetCodePointBit) != 0) {
    value->encoded_string.clear();
    return token_coding_utils::CodePointTokenText(value->token_id,
                                                  &value->encoded_string);
  }
  if (empty_token_id_ != 0 && value->token_id == empty_token_id_) {
    value->encoded_string.clear();
  }
  std::string key;
  if (!GetTokenByTokenId(value->token_id, &key)) return false;
  return UpdateEncodedStringFromToken(TextOrderKey(key), value);
}

bool KoreanTokenDictionary::GetToken(const TokenValue& value,
                                     std::string* token) const {
  if (!loaded_ || token == nullptr) return false;
  if ((value.token_id & (kTargetCodePointBit | kCodePointBit)) != 0) {
    return token_coding_utils::CodePointTokenText(value.token_id, token);
  }
  std::string key;
  if (!GetTokenByTokenId(value.token_id, &key)) return false;
  *token = TextOrderKey(key);
  return true;
}

bool KoreanTokenDictionary::GetTokenStringsFromEncodedString(
    int /*category*/, const std::string& encoded, int* position,
    std::vector<std::string>* tokens, std::vector<int>* languages) const {
  if (position == nullptr || tokens == nullptr || languages == nullptr) {
    return false;
  }
  *tokens = absl::StrSplit(encoded, kKoreanTokenSeparator, absl::SkipEmpty());
  languages->assign(tokens->size(), GetLanguage());
  *position = static_cast<int>(encoded.size());
  return true;
}

bool KoreanTokenDictionary::IsTokenStringReversed() const { return false; }

bool KoreanTokenDictionary::GetJamoFromHangul(absl::string_view text,
                                              std::string* jamo) {
  jamo->clear();
  size_t offset = 0;
  while (offset < text.size()) {
    Rune rune = 0;
    int consumed = 0;
    if (!isvalidcharntorune(text.data() + offset,
                            static_cast<int>(text.size() - offset), &rune,
                            &consumed) ||
        rune < kFirstHangulSyllable || rune > kLastHangulSyllable) {
      return false;
    }
    offset += consumed;
    const int syllable = rune - kFirstHangulSyllable;
    jamo->append(kInitialConsonants[syllable / kHangulSyllablesPerInitial]);
    jamo->append(kVowels[syllable % kHangulSyllablesPerInitial /
                         kHangulFinalsPerVowel]);
    jamo->append(kFinalConsonants[syllable % kHangulFinalsPerVowel]);
  }
  return true;
}

bool KoreanTokenDictionary::UpdateEncodedStringFromToken(
    absl::string_view token_text, TokenValue* value) {
  value->encoded_string.clear();
  if ((value->token_id & kTargetCodePointBit) == 0) {
    value->encoded_string.append(kKoreanTokenSeparator);
  }
  value->encoded_string.append(token_text.data(), token_text.size());
  return true;
}

int32_t KoreanTokenDictionary::GetPosByTokenId(uint64_t token_id) const {
  return loaded_ ? tables_.GetPosByTokenId(token_id) : -1;
}

bool KoreanTokenDictionary::GetNodeIdByTokenId(uint64_t token_id,
                                               uint32_t* node_id) const {
  return loaded_ && tables_.GetNodeIdByTokenId(token_id, node_id);
}

bool KoreanTokenDictionary::GetTokenByTokenId(uint64_t token_id,
                                              std::string* token) const {
  return loaded_ && tables_.GetKeyByTokenId(token_id, token);
}

void KoreanTokenDictionary::InitializeEmptyTokenId() {
  empty_token_id_ = 0;
  TokenDictionaryIterator* const iterator = GetIterator();
  if (iterator == nullptr) return;
  TokenValue value;
  if (iterator->PushSource(category_, language_, kKoreanEmptyToken) &&
      !iterator->Done() && iterator->GetTokenValue(&value)) {
    empty_token_id_ = value.token_id;
  }
  iterator->Destroy();
}

std::string KoreanTokenDictionary::TextOrderKey(
    const std::string& stored_key) const {
  return reversed_keys() ? string_utils::ReverseUTF8String(stored_key)
                         : stored_key;
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
