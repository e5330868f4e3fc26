#include "i18n/input/engine/hmm/internal/storage/trie_token_tables.h"

#include <cstring>
#include <utility>

#include "absl/status/status.h"
#include "absl/strings/str_cat.h"
#include "i18n/input/engine/hmm/internal/storage/marisa_trie.h"
#include "i18n/input/engine/hmm/internal/storage/token_coding_utils.h"
#include "i18n/input/engine/lib/internal/buffer_utils.h"
#include "i18n/input/engine/lib/internal/storage_utils.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

constexpr uint64_t kTrieTokenTablesAlignment = 8;

}  // namespace

TrieTokenTables::TrieTokenTables(TrieInterface* trie,
                                 FlatVector<64>* token_ids,
                                 FlatVector<32>* node_ids)
    : trie_(trie), token_ids_(token_ids), node_ids_(node_ids) {}

absl::StatusOr<size_t> TrieTokenTables::Load(const MemoryChunk& chunk,
                                             absl::string_view class_name,
                                             absl::string_view third_field,
                                             TrieTokenTables* tables,
                                             Fields* fields) {
  const auto error = [class_name](absl::string_view message) {
    return absl::InternalError(absl::StrCat("[", class_name, "] ", message));
  };
  uint64_t position = 0;
  auto trie = std::make_unique<MarisaTrie>();
  if (engine::storage_utils::LoadModelFromMemoryChunkAligned(
          chunk, kTrieTokenTablesAlignment, &position, trie.get()) == 0) {
    return error("Failed to load the underlying trie.");
  }
  auto token_ids = std::make_unique<FlatVector<64>>();
  if (engine::storage_utils::LoadModelFromMemoryChunkAligned(
          chunk, kTrieTokenTablesAlignment, &position, token_ids.get()) ==
      0) {
    return error("Failed to load the token IDs table.");
  }
  auto node_ids = std::make_unique<FlatVector<32>>();
  if (engine::storage_utils::LoadModelFromMemoryChunkAligned(
          chunk, kTrieTokenTablesAlignment, &position, node_ids.get()) == 0) {
    return error("Failed to load the token node IDs table.");
  }
  const std::string field_names[3] = {"category", "language id",
                                      std::string(third_field)};
  Fields read = {};
  for (size_t i = 0; i < read.size(); ++i) {
    if (!buffer_utils::ReadFromPtr(chunk.GetConstBasePointer(),
                                   chunk.GetSize(), sizeof(read[i]),
                                   &position, &read[i])) {
      return error(absl::StrCat("Failed to read in the ", field_names[i], "."));
    }
  }
  TrieTokenTables loaded(trie.release(), token_ids.release(),
                         node_ids.release());
  if (!loaded.Matched()) return error("Unmatched trie and tables.");
  *tables = std::move(loaded);
  *fields = read;
  return position;
}

bool TrieTokenTables::Persist(const Fields& fields,
                              StoragePersisterInterface* persister) const {
  return persister != nullptr && Matched() &&
         engine::storage_utils::PersistModelAligned(
             *trie_, kTrieTokenTablesAlignment, persister) &&
         engine::storage_utils::PersistModelAligned(
             *token_ids_, kTrieTokenTablesAlignment, persister) &&
         engine::storage_utils::PersistModelAligned(
             *node_ids_, kTrieTokenTablesAlignment, persister) &&
         persister->Append(fields.data(), sizeof(fields));
}

uint64_t TrieTokenTables::GetSerializedSizeInBytes() const {
  if (!Matched()) return 0;
  return buffer_utils::PaddedSize(trie_->GetSerializedSizeInBytes(),
                                  kTrieTokenTablesAlignment) +
         buffer_utils::PaddedSize(token_ids_->GetSerializedSizeInBytes(),
                                  kTrieTokenTablesAlignment) +
         buffer_utils::PaddedSize(node_ids_->GetSerializedSizeInBytes(),
                                  kTrieTokenTablesAlignment) +
         sizeof(Fields);
}

bool TrieTokenTables::TokenIdOfValue(const MemoryChunk& stored,
                                     uint64_t* token_id) {
  if (stored.GetSize() < sizeof(*token_id)) return false;
  std::memcpy(token_id, stored.GetConstBasePointer(), sizeof(*token_id));
  return *token_id != 0;
}

bool TrieTokenTables::Matched() const {
  return trie_ != nullptr && token_ids_ != nullptr && node_ids_ != nullptr &&
         token_ids_->size() == node_ids_->size() &&
         token_ids_->size() == trie_->Size();
}

int32_t TrieTokenTables::GetPosByTokenId(uint64_t token_id) const {
  if (!Matched() || token_ids_->size() == 0) return -1;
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

bool TrieTokenTables::GetNodeIdByTokenId(uint64_t token_id,
                                         uint32_t* node_id) const {
  const int32_t position = GetPosByTokenId(token_id);
  if (position < 0) return false;
  *node_id = node_ids_->at(position);
  return true;
}

bool TrieTokenTables::GetKeyByTokenId(uint64_t token_id,
                                      std::string* key) const {
  uint32_t node_id = 0;
  return GetNodeIdByTokenId(token_id, &node_id) && trie_->GetKey(node_id, key);
}

TrieTokenIterator::TrieTokenIterator(TrieInterface::Iterator* trie_iterator,
                                     int32_t category, int32_t language)
    : trie_iterator_(trie_iterator), category_(category), language_(language) {}

TrieTokenIterator::~TrieTokenIterator() { trie_iterator_->Destroy(); }

bool TrieTokenIterator::Compatible(int category, int language) const {
  return IsCompatibleTokenQuery(category_, language_, category, language);
}

bool TrieTokenIterator::PushTarget(int category, int language,
                                   const absl::string_view& text) {
  if (target_mode_ || trie_iterator_->GetNumQuerySegments() != 0 ||
      !Compatible(category, language)) {
    return false;
  }
  uint32_t code_point = 0;
  if (!token_coding_utils::SingleCodePointOf(text, &code_point)) return false;
  target_mode_ = true;
  target_code_point_ = code_point;
  target_language_ = language;
  return true;
}

bool TrieTokenIterator::PushSeparator() { return false; }

bool TrieTokenIterator::Pop() {
  if (target_mode_) {
    target_mode_ = false;
    target_code_point_ = 0;
    return true;
  }
  return trie_iterator_->Pop();
}

int TrieTokenIterator::GetNumQuerySegments() const {
  return target_mode_ ? 1 : trie_iterator_->GetNumQuerySegments();
}

float TrieTokenIterator::GetScore() const { return 0; }

bool TrieTokenIterator::Done() const {
  return target_mode_ ? target_code_point_ == 0 : trie_iterator_->Done();
}

void TrieTokenIterator::Next() {
  if (target_mode_) {
    target_code_point_ = 0;
  } else {
    trie_iterator_->Next();
  }
}

void TrieTokenIterator::Reset() {
  trie_iterator_->Reset();
  target_mode_ = false;
  target_code_point_ = 0;
}

void TrieTokenIterator::Destroy() { delete this; }

bool TrieTokenIterator::ReadTrieTokenId(uint64_t* token_id) const {
  MemoryChunk stored;
  return trie_iterator_->GetValue(&stored) &&
         TrieTokenTables::TokenIdOfValue(stored, token_id);
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
