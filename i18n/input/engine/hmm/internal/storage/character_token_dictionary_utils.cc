#include "i18n/input/engine/hmm/internal/storage/character_token_dictionary_utils.h"

#include "absl/strings/ascii.h"
#include "i18n/input/engine/lib/internal/buffer_utils.h"
#include "util/utf8/internal/rune.h"

namespace i18n_input {
namespace engine {
namespace hmm {

size_t CharacterTokenDictionaryMetaData::Load(const MemoryChunk& chunk) {
  const char* const bytes = chunk.GetConstBasePointer();
  const uint64_t size = chunk.GetSize();
  uint64_t position = 0;
  int32_t fields[4] = {0, 0, 0, 0};
  for (int32_t& field : fields) {
    if (!buffer_utils::ReadFromPtr(bytes, size, sizeof(field), &position,
                                   &field)) {
      return 0;
    }
  }
  category = fields[0];
  language = fields[1];
  case_sensitive = fields[2];
  reversed = fields[3];
  return kSerializedSize;
}

bool CharacterTokenDictionaryMetaData::Persist(
    StoragePersisterInterface* persister) const {
  const int32_t fields[4] = {category, language, case_sensitive, reversed};
  return persister != nullptr && persister->Append(fields, sizeof(fields));
}

namespace character_token_dictionary {

uint32_t DrawPrivateCodePoint(std::atomic<uint32_t>* counter) {
  const uint32_t drawn = counter->fetch_add(1, std::memory_order_relaxed);
  return kFirstPrivateCodePoint + drawn % kPrivateCodePointCount;
}

std::vector<uint32_t> CodePointsOf(absl::string_view text) {
  std::vector<uint32_t> code_points;
  code_points.reserve(text.size());
  size_t position = 0;
  while (position < text.size()) {
    Rune rune = 0;
    int consumed = 0;
    if (isvalidcharntorune(text.data() + position,
                           static_cast<int>(text.size() - position), &rune,
                           &consumed) &&
        consumed > 0) {
      code_points.push_back(static_cast<uint32_t>(rune));
      position += static_cast<size_t>(consumed);
    } else {
      code_points.push_back(0xFFFD);
      ++position;
    }
  }
  return code_points;
}

std::string MaybeAsciiLower(absl::string_view text, bool lower) {
  return lower ? absl::AsciiStrToLower(text) : std::string(text);
}

bool SingleSegmentTokenIterator::Pop() {
  if (!has_segment_) return false;
  Reset();
  return true;
}

void SingleSegmentTokenIterator::Reset() {
  has_segment_ = false;
  done_ = true;
}

bool SingleSegmentTokenIterator::GetTokenValue(TokenValue* value) const {
  if (value == nullptr || Done()) return false;
  value->token_id = token_id_;
  value->language = static_cast<int16_t>(
      target_ ? target_language_ : dictionary_->GetLanguage());
  value->encoded_string = encoded_string_;
  return true;
}

void SingleSegmentTokenIterator::Hold(uint64_t token_id,
                                      std::string encoded_string, bool target,
                                      int32_t target_language) {
  token_id_ = token_id;
  encoded_string_ = std::move(encoded_string);
  target_ = target;
  if (target) target_language_ = target_language;
  has_segment_ = true;
  done_ = false;
}

bool BFSInputBuckets::Add(const TokenDictBFSIteratorInput& input) {
  if (input.end_vertex < 0 || input.end_vertex > max_end_vertex_) return false;
  const size_t vertex = static_cast<size_t>(input.end_vertex);
  if (buckets_.size() <= vertex) buckets_.resize(vertex + 1);
  buckets_[vertex].push_back(input);
  return true;
}

void BFSInputBuckets::ResetFrom(int vertex) {
  if (vertex < 0) vertex = 0;
  if (static_cast<size_t>(vertex) < buckets_.size()) buckets_.resize(vertex);
}

const TokenDictBFSIteratorInput* BFSInputBuckets::Find(int64_t vertex,
                                                        int64_t index) const {
  if (vertex < 0 || index < 0 || static_cast<uint64_t>(vertex) >= size()) {
    return nullptr;
  }
  const auto& bucket = buckets_[static_cast<size_t>(vertex)];
  if (static_cast<uint64_t>(index) >= bucket.size()) return nullptr;
  return &bucket[static_cast<size_t>(index)];
}

size_t BFSInputBuckets::BucketSize(int64_t vertex) const {
  if (vertex < 0 || static_cast<uint64_t>(vertex) >= size()) return 0;
  return buckets_[static_cast<size_t>(vertex)].size();
}

}  // namespace character_token_dictionary
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
