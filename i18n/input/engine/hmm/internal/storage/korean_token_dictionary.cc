#include "i18n/input/engine/hmm/internal/storage/korean_token_dictionary.h"

#include <cstring>
#include <utility>

#include "absl/status/status.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_split.h"
#include "i18n/input/engine/hmm/internal/storage/korean_bfs_target_entries.h"
#include "i18n/input/engine/hmm/internal/storage/marisa_trie.h"
#include "i18n/input/engine/hmm/internal/storage/token_coding_utils.h"
#include "i18n/input/engine/lib/internal/buffer_utils.h"
#include "i18n/input/engine/lib/internal/storage_utils.h"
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

constexpr uint64_t kKoreanDictionaryAlignment = 8;
// The three int32 fields after the tables.
constexpr uint64_t kKoreanDictionaryFieldsSize = 12;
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

absl::Status KoreanTokenDictionaryError(absl::string_view message) {
  return absl::InternalError(
      absl::StrCat("[", KoreanTokenDictionary::kClassName, "] ", message));
}

bool TablesMatchKoreanTrie(const TrieInterface* trie,
                           const FlatVector<64>* token_ids,
                           const FlatVector<32>* node_ids) {
  return trie != nullptr && token_ids != nullptr && node_ids != nullptr &&
         token_ids->size() == node_ids->size() &&
         token_ids->size() == trie->Size();
}

uint64_t KoreanCodePointTokenId(uint32_t code_point, int32_t category) {
  return code_point | kTargetCodePointBit | TokenCategoryBits(category);
}

// The trie's breadth-first input of a dictionary input with another text.
BFSIteratorInput ToTrieInput(const TokenDictBFSIteratorInput& input,
                             absl::string_view text) {
  BFSIteratorInput trie_input;
  trie_input.start_vertex = input.start_vertex;
  trie_input.end_vertex = input.end_vertex;
  trie_input.weight = input.weight;
  trie_input.query = text;
  trie_input.input_length = input.unit_count;
  trie_input.edge_index = input.edge_index;
  trie_input.can_start_word = input.may_start_at_root;
  trie_input.can_append = input.can_append;
  trie_input.can_continue = input.can_continue;
  trie_input.property_bits = input.property_bit ? 1 : 0;
  return trie_input;
}

}  // namespace

// ------------------------------------------------------------ Iterator --

KoreanTokenDictionary::Iterator::Iterator(
    const KoreanTokenDictionary* dictionary,
    TrieInterface::Iterator* trie_iterator)
    : trie_iterator_(trie_iterator), dictionary_(dictionary) {}

KoreanTokenDictionary::Iterator::~Iterator() { trie_iterator_->Destroy(); }

bool KoreanTokenDictionary::Iterator::PushSource(
    int category, int language, const absl::string_view& text) {
  if (target_mode_ ||
      !IsCompatibleTokenQuery(dictionary_->category_, dictionary_->language_,
                              category, language)) {
    return false;
  }
  std::string jamo;
  if (!GetJamoFromHangul(text, &jamo)) return trie_iterator_->Push(text);
  if (dictionary_->reversed_keys()) jamo = string_utils::ReverseUTF8String(jamo);
  return trie_iterator_->Push(jamo);
}

bool KoreanTokenDictionary::Iterator::PushTarget(
    int category, int language, const absl::string_view& text) {
  if (target_mode_ || trie_iterator_->GetNumQuerySegments() != 0 ||
      !IsCompatibleTokenQuery(dictionary_->category_, dictionary_->language_,
                              category, language)) {
    return false;
  }
  uint32_t code_point = 0;
  if (!token_coding_utils::SingleCodePointOf(text, &code_point)) return false;
  target_mode_ = true;
  target_code_point_ = code_point;
  target_language_ = language;
  return true;
}

bool KoreanTokenDictionary::Iterator::PushSeparator() { return false; }

bool KoreanTokenDictionary::Iterator::Pop() {
  if (target_mode_) {
    target_mode_ = false;
    target_code_point_ = 0;
    return true;
  }
  return trie_iterator_->Pop();
}

int KoreanTokenDictionary::Iterator::GetNumQuerySegments() const {
  return target_mode_ ? 1 : trie_iterator_->GetNumQuerySegments();
}

bool KoreanTokenDictionary::Iterator::GetTokenValue(TokenValue* value) const {
  if (value == nullptr || Done()) return false;
  if (target_mode_) {
    value->token_id =
        KoreanCodePointTokenId(target_code_point_, dictionary_->GetCategory());
    value->language = static_cast<int16_t>(target_language_);
    return dictionary_->UpdateEncodedString(value);
  }
  MemoryChunk stored;
  uint64_t token_id = 0;
  if (!trie_iterator_->GetValue(&stored) || !ReadTokenId(stored, &token_id)) {
    return false;
  }
  value->language = static_cast<int16_t>(dictionary_->language_);
  value->token_id = token_id;
  std::string key;
  if (!trie_iterator_->GetKey(&key)) return false;
  return UpdateEncodedStringFromToken(dictionary_->TextOrderKey(key), value);
}

float KoreanTokenDictionary::Iterator::GetScore() const { return 0; }

bool KoreanTokenDictionary::Iterator::Done() const {
  return target_mode_ ? target_code_point_ == 0 : trie_iterator_->Done();
}

void KoreanTokenDictionary::Iterator::Next() {
  if (target_mode_) {
    target_code_point_ = 0;
  } else {
    trie_iterator_->Next();
  }
}

void KoreanTokenDictionary::Iterator::Reset() {
  trie_iterator_->Reset();
  target_mode_ = false;
  target_code_point_ = 0;
}

void KoreanTokenDictionary::Iterator::Destroy() { delete this; }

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
      trie_iterator_->Add(ToTrieInput(input, jamo));
    } else {
      trie_iterator_->Add(ToTrieInput(input, input.text));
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
        !ReadTokenId(stored, &token_id)) {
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
      trie_(trie),
      token_ids_(token_ids),
      node_ids_(node_ids) {
  loaded_ =
      TablesMatchKoreanTrie(trie_.get(), token_ids_.get(), node_ids_.get());
  InitializeEmptyTokenId();
}

KoreanTokenDictionary::~KoreanTokenDictionary() = default;

absl::StatusOr<size_t> KoreanTokenDictionary::LoadFromMemoryChunk(
    const MemoryChunk& chunk, const std::string& /*load_option*/) {
  uint64_t position = 0;
  auto trie = std::make_unique<MarisaTrie>();
  if (engine::storage_utils::LoadModelFromMemoryChunkAligned(
          chunk, kKoreanDictionaryAlignment, &position, trie.get()) == 0) {
    return KoreanTokenDictionaryError("Failed to load the underlying trie.");
  }
  auto token_ids = std::make_unique<FlatVector<64>>();
  if (engine::storage_utils::LoadModelFromMemoryChunkAligned(
          chunk, kKoreanDictionaryAlignment, &position, token_ids.get()) ==
      0) {
    return KoreanTokenDictionaryError("Failed to load the token IDs table.");
  }
  auto node_ids = std::make_unique<FlatVector<32>>();
  if (engine::storage_utils::LoadModelFromMemoryChunkAligned(
          chunk, kKoreanDictionaryAlignment, &position, node_ids.get()) ==
      0) {
    return KoreanTokenDictionaryError(
        "Failed to load the token node IDs table.");
  }
  const char* const bytes = chunk.GetConstBasePointer();
  const uint64_t size = chunk.GetSize();
  int32_t category = 0;
  if (!buffer_utils::ReadFromPtr(bytes, size, sizeof(category), &position,
                                 &category)) {
    return KoreanTokenDictionaryError("Failed to read in the category.");
  }
  int32_t language = 0;
  if (!buffer_utils::ReadFromPtr(bytes, size, sizeof(language), &position,
                                 &language)) {
    return KoreanTokenDictionaryError("Failed to read in the language id.");
  }
  int32_t flags = 0;
  if (!buffer_utils::ReadFromPtr(bytes, size, sizeof(flags), &position,
                                 &flags)) {
    return KoreanTokenDictionaryError("Failed to read in the flags.");
  }
  if (!TablesMatchKoreanTrie(trie.get(), token_ids.get(), node_ids.get())) {
    return KoreanTokenDictionaryError("Unmatched trie and tables.");
  }
  category_ = category;
  language_ = language;
  flags_ = flags;
  trie_ = std::move(trie);
  token_ids_ = std::move(token_ids);
  node_ids_ = std::move(node_ids);
  loaded_ = true;
  InitializeEmptyTokenId();
  return position;
}

std::string KoreanTokenDictionary::GetClassName() const { return kClassName; }

bool KoreanTokenDictionary::Persist(
    StoragePersisterInterface* persister) const {
  if (persister == nullptr || !loaded_) return false;
  const int32_t fields[3] = {category_, language_, flags_};
  return engine::storage_utils::PersistModelAligned(
             *trie_, kKoreanDictionaryAlignment, persister) &&
         engine::storage_utils::PersistModelAligned(
             *token_ids_, kKoreanDictionaryAlignment, persister) &&
         engine::storage_utils::PersistModelAligned(
             *node_ids_, kKoreanDictionaryAlignment, persister) &&
         persister->Append(fields, sizeof(fields));
}

uint64_t KoreanTokenDictionary::GetSerializedSizeInBytes() const {
  if (!loaded_) return 0;
  return buffer_utils::PaddedSize(trie_->GetSerializedSizeInBytes(),
                                  kKoreanDictionaryAlignment) +
         buffer_utils::PaddedSize(token_ids_->GetSerializedSizeInBytes(),
                                  kKoreanDictionaryAlignment) +
         buffer_utils::PaddedSize(node_ids_->GetSerializedSizeInBytes(),
                                  kKoreanDictionaryAlignment) +
         kKoreanDictionaryFieldsSize;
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
      trie_->GetKeyIterator(TrieInterface::kExactMatch);
  if (trie_iterator == nullptr) return nullptr;
  return new Iterator(this, trie_iterator);
}

TokenDictionaryBFSIterator* KoreanTokenDictionary::GetBFSIterator() const {
  if (!loaded_) return nullptr;
  // The defaults: epsilon edges, no duplicates, exact matches.
  const TrieInterface::BFSIteratorOptions options;
  TrieInterface::BFSIterator* const trie_iterator =
      trie_->GetBFSIterator(options);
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
  if (!loaded_ || token_ids_->size() == 0) return -1;
  const uint64_t payload = token_id & kTokenPayloadMask;
  // The first entry not less than the payload.
  size_t low = 0;
  size_t high = token_ids_->size();
  while (low < high) {
    const size_t middle = low + (high - low) / 2;
    if (token_ids_->at(middle) < payload) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (low == token_ids_->size() || token_ids_->at(low) != payload) return -1;
  return static_cast<int32_t>(low);
}

bool KoreanTokenDictionary::GetNodeIdByTokenId(uint64_t token_id,
                                               uint32_t* node_id) const {
  const int32_t position = GetPosByTokenId(token_id);
  if (position < 0) return false;
  *node_id = node_ids_->at(position);
  return true;
}

bool KoreanTokenDictionary::GetTokenByTokenId(uint64_t token_id,
                                              std::string* token) const {
  uint32_t node_id = 0;
  return GetNodeIdByTokenId(token_id, &node_id) &&
         trie_->GetKey(node_id, token);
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
  return reversed_keys() ? string_utils::ReverseUTF8String(stored_key) : stored_key;
}

bool KoreanTokenDictionary::ReadTokenId(const MemoryChunk& stored,
                                        uint64_t* token_id) {
  // Values shorter than an id give no token.
  if (stored.GetSize() < sizeof(*token_id)) return false;
  std::memcpy(token_id, stored.GetConstBasePointer(), sizeof(*token_id));
  return *token_id != 0;
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
