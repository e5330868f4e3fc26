#include "i18n/input/engine/hmm/internal/storage/base_polyphone_word_dictionary.h"

#include <cmath>
#include <cstring>

#include "absl/log/check.h"
#include "absl/log/log.h"
#include "absl/strings/str_cat.h"
#include "i18n/input/engine/lib/internal/buffer_utils.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

const auto kBasePolyphoneWordDictionaryRegistration =
    RegisterDataModel<BasePolyphoneWordDictionary>(
        "BasePolyphoneWordDictionary", {"BasePolyphoneWordDictionary"},
        __FILE__);

constexpr uint64_t kPolyphoneAlignment = 8;

absl::Status PolyphoneError(absl::string_view message) {
  return absl::InternalError(
      absl::StrCat("[BasePolyphoneWordDictionary] ", message));
}

absl::Status CharactersChunkError() {
  return PolyphoneError("Failed to load the characters chunk.");
}

absl::Status WordsChunkError() {
  return PolyphoneError("Failed to load the Words chunk.");
}

}  // namespace

BasePolyphoneWordDictionary::BasePolyphoneWordDictionary() = default;

BasePolyphoneWordDictionary::BasePolyphoneWordDictionary(
    const MetaData& metadata, const MemoryChunk& characters_chunk,
    const MemoryChunk& words_chunk, const MemoryChunk& src_tokens_chunk)
    : metadata_(metadata),
      characters_chunk_(characters_chunk),
      words_chunk_(words_chunk),
      src_tokens_chunk_(src_tokens_chunk) {
  absl::Status checked = CheckCharacters(metadata_, characters_chunk_);
  if (checked.ok()) checked = CheckWords(metadata_, words_chunk_);
  if (!checked.ok()) {
    LOG(ERROR) << checked.message();
    return;
  }
  num_characters_ = metadata_.num_characters();
  num_words_ = metadata_.num_words();
}

BasePolyphoneWordDictionary::~BasePolyphoneWordDictionary() = default;

absl::Status BasePolyphoneWordDictionary::CheckCharacters(
    const MetaData& metadata, const MemoryChunk& characters_chunk) {
  const int32_t num_characters = metadata.num_characters();
  const int32_t num_words = metadata.num_words();
  if (num_characters < 0 ||
      uint64_t{static_cast<uint32_t>(num_characters)} * kCharacterRecordSize >
          characters_chunk.GetSize()) {
    return CharactersChunkError();
  }
  // Each character's words lie between its first index and the next one's.
  int32_t previous = 0;
  const char* const records = characters_chunk.GetConstBasePointer();
  for (int32_t i = 0; i < num_characters; ++i) {
    int32_t first_word = 0;
    std::memcpy(&first_word, records + i * kCharacterRecordSize + 4,
                sizeof(first_word));
    if (first_word < previous || first_word > num_words) {
      return CharactersChunkError();
    }
    previous = first_word;
  }
  return absl::OkStatus();
}

absl::Status BasePolyphoneWordDictionary::CheckWords(
    const MetaData& metadata, const MemoryChunk& words_chunk) {
  const int32_t num_words = metadata.num_words();
  if (num_words < 0 ||
      uint64_t{static_cast<uint32_t>(num_words)} * kWordRecordSize >
          words_chunk.GetSize()) {
    return WordsChunkError();
  }
  return absl::OkStatus();
}

absl::StatusOr<size_t> BasePolyphoneWordDictionary::LoadFromMemoryChunk(
    const MemoryChunk& chunk, const std::string& load_option) {
  uint64_t position = 0;
  std::string serialized;
  MetaData metadata;
  if (!buffer_utils::ReadStringFromPtrWithLengthHeaderAligned(
          chunk.GetConstBasePointer(), chunk.GetSize(), kPolyphoneAlignment,
          &position, &serialized) ||
      !metadata.ParseFromString(serialized)) {
    return PolyphoneError("Failed to load the meta data.");
  }
  MemoryChunk characters_chunk;
  if (!buffer_utils::GetSubMemoryChunkWithLengthHeaderAligned(
          chunk, kPolyphoneAlignment, &position, &characters_chunk)) {
    return CharactersChunkError();
  }
  absl::Status checked = CheckCharacters(metadata, characters_chunk);
  if (!checked.ok()) return checked;
  MemoryChunk words_chunk;
  if (!buffer_utils::GetSubMemoryChunkWithLengthHeaderAligned(
          chunk, kPolyphoneAlignment, &position, &words_chunk)) {
    return WordsChunkError();
  }
  checked = CheckWords(metadata, words_chunk);
  if (!checked.ok()) return checked;
  MemoryChunk src_tokens_chunk;
  if (!buffer_utils::GetSubMemoryChunkWithLengthHeaderAligned(
          chunk, kPolyphoneAlignment, &position, &src_tokens_chunk)) {
    return PolyphoneError("Failed to load the token chunk.");
  }
  metadata_ = metadata;
  characters_chunk_ = characters_chunk;
  words_chunk_ = words_chunk;
  src_tokens_chunk_ = src_tokens_chunk;
  num_characters_ = metadata_.num_characters();
  num_words_ = metadata_.num_words();
  return position;
}

std::string BasePolyphoneWordDictionary::GetClassName() const {
  return "BasePolyphoneWordDictionary";
}

BasePolyphoneWordDictionary::CharacterRecord
BasePolyphoneWordDictionary::CharacterAt(int position) const {
  const char* const record =
      characters_chunk_.GetConstBasePointer() + position * kCharacterRecordSize;
  CharacterRecord result;
  std::memcpy(&result.character, record, 4);
  std::memcpy(&result.first_word, record + 4, 4);
  std::memcpy(&result.token_offset, record + 8, 4);
  return result;
}

BasePolyphoneWordDictionary::WordRecord BasePolyphoneWordDictionary::WordAt(
    int position) const {
  const char* const record =
      words_chunk_.GetConstBasePointer() + position * kWordRecordSize;
  WordRecord result;
  std::memcpy(&result.token_index, record, 4);
  std::memcpy(result.context, record + 4, 12);
  std::memcpy(&result.probability, record + 16, 4);
  return result;
}

bool BasePolyphoneWordDictionary::TokenAt(uint32_t token_offset,
                                          int32_t token_index,
                                          absl::string_view* token) const {
  if (token_index < 0) return false;
  const uint64_t slot =
      uint64_t{token_offset} +
      uint64_t{static_cast<uint32_t>(token_index)} * kTokenSlotSize;
  const uint64_t size = src_tokens_chunk_.GetSize();
  if (slot > size || size - slot < kTokenSlotSize) return false;
  const char* const bytes = src_tokens_chunk_.GetConstBasePointer() + slot;
  const void* const end = std::memchr(bytes, '\0', kTokenSlotSize);
  *token = absl::string_view(
      bytes,
      end == nullptr ? kTokenSlotSize : static_cast<const char*>(end) - bytes);
  return true;
}

bool BasePolyphoneWordDictionary::IsPolyphoneCharacter(int character) const {
  return GetPolyphoneCharacterIndex(character) != -1;
}

int BasePolyphoneWordDictionary::GetPolyphoneCharacterIndex(
    int character) const {
  for (int i = 0; i < num_characters_; ++i) {
    if (CharacterAt(i).character == character) return i;
  }
  return -1;
}

std::pair<float, bool> BasePolyphoneWordDictionary::GetGenerationScore(
    int character, const std::string& token, int index, float base_score,
    const std::vector<int>& context) const {
  CHECK(index != -1);
  const int position = GetPolyphoneCharacterIndex(character);
  if (position == -1 || context.size() < 3) return {0.0f, false};
  const CharacterRecord record = CharacterAt(position);
  const int end = position + 1 < num_characters_
                      ? CharacterAt(position + 1).first_word
                      : num_words_;
  bool context_matched = false;
  for (int w = record.first_word; w < end; ++w) {
    const WordRecord word = WordAt(w);
    if (word.context[0] != context[0] || word.context[1] != context[1] ||
        word.context[2] != context[2]) {
      continue;
    }
    absl::string_view stored;
    if (!TokenAt(record.token_offset, word.token_index, &stored)) {
      return {0.0f, false};
    }
    if (stored == token) {
      if (word.probability == kCertainProbability) return {0.0f, true};
      return {std::log(static_cast<float>(word.probability) /
                       static_cast<float>(kCertainProbability)),
              true};
    }
    context_matched = true;
  }
  if (context_matched) return {std::log(fallback_factor_) + base_score, true};
  return {0.0f, false};
}

void BasePolyphoneWordDictionary::SetFallbackFactor(float factor) {
  fallback_factor_ = factor;
}

bool BasePolyphoneWordDictionary::Persist(
    StoragePersisterInterface* persister) const {
  LOG(INFO) << "In persist, the metadata: " << metadata_.num_characters() << " "
            << metadata_.num_words();
  LOG(INFO) << "In Persist, characters_chunk_: " << characters_chunk_.GetSize()
            << " words_chunk_: " << words_chunk_.GetSize()
            << " src_tokens_chunk_: " << src_tokens_chunk_.GetSize();
  return buffer_utils::PersistStringAligned(metadata_.SerializeAsString(),
                                            kPolyphoneAlignment, persister) &&
         buffer_utils::PersistMemoryChunkWith8BytesLengthHeaderAligned(
             characters_chunk_, kPolyphoneAlignment, persister) &&
         buffer_utils::PersistMemoryChunkWith8BytesLengthHeaderAligned(
             words_chunk_, kPolyphoneAlignment, persister) &&
         buffer_utils::PersistMemoryChunkWith8BytesLengthHeaderAligned(
             src_tokens_chunk_, kPolyphoneAlignment, persister);
}

size_t BasePolyphoneWordDictionary::GetSerializedSizeInBytes() const {
  size_t size = buffer_utils::PaddedSize(4 + metadata_.ByteSizeLong(),
                                         kPolyphoneAlignment);
  for (const MemoryChunk* chunk :
       {&characters_chunk_, &words_chunk_, &src_tokens_chunk_}) {
    size += 8 + buffer_utils::PaddedSize(chunk->GetSize(), kPolyphoneAlignment);
  }
  return size;
}

int BasePolyphoneWordDictionary::GetNgramOrder() const { return 3; }

int BasePolyphoneWordDictionary::BeginOfSentence() const { return 1; }

int BasePolyphoneWordDictionary::GetSentenceBegineID() const { return 1; }

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
