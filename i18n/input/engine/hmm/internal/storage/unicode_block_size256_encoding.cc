#include "i18n/input/engine/hmm/internal/storage/unicode_block_size256_encoding.h"

#include "absl/log/log.h"
#include "absl/strings/escaping.h"
#include "i18n/input/engine/hmm/internal/storage/token_encoding_utils.h"
#include "i18n/input/engine/hmm/proto/language.pb.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "util/registration/registerer.h"

namespace i18n_input {
namespace engine {
namespace hmm {

namespace {

constexpr size_t kCharactersPerGroup = 8;
constexpr int32_t kUnicodeBlock256Size = 256;
// Language, terminator.
constexpr int kUnicodeBlock256StoredBytes = 1;

const auto kUnicodeBlock256EncodingRegistration =
    util_registration::internal::RegisterStatically<
        TokenEncodingInterfaceRegisterer>(
        "UnicodeBlock256Encoding", __FILE__,
        NewPermanentCallback(&CreateTokenEncoding<UnicodeBlock256Encoding>));

}  // namespace

UnicodeBlock256Encoding::UnicodeBlock256Encoding()
    : language_(proto::UNKNOWN_LANGUAGE) {}

UnicodeBlock256Encoding::~UnicodeBlock256Encoding() = default;

bool UnicodeBlock256Encoding::SetLanguage(int language) {
  language_ = language;
  if (language == proto::URDU) {
    block_base_ = 0x0600;
    return true;
  }
  LOG(ERROR) << "Unsupported language : " << language;
  return false;
}

char UnicodeBlock256Encoding::BuildASCIIIndicator(
    const std::vector<bool>& is_asciis) {
  unsigned indicator = 0;
  for (size_t i = 0; i < is_asciis.size() && i < kCharactersPerGroup; ++i) {
    if (is_asciis[i]) indicator |= 1u << i;
  }
  return static_cast<char>(indicator);
}

bool UnicodeBlock256Encoding::Encode(absl::string_view text,
                                     std::string* encoded) const {
  if (block_base_ == 0 || text.empty() || encoded == nullptr) return false;
  std::vector<bool> is_asciis;
  is_asciis.reserve(kCharactersPerGroup);
  size_t indicator_at = 0;
  size_t position = 0;
  while (position < text.size()) {
    if (is_asciis.empty()) {
      indicator_at = encoded->size();
      encoded->push_back('\0');  // written when the group is complete
    }
    if (static_cast<uint8_t>(text[position]) < 0x80) {
      encoded->push_back(text[position]);
      is_asciis.push_back(true);
      ++position;
    } else {
      int32_t code_point = 0;
      if (!token_encoding_utils::ReadUTF8Character(text, &position,
                                                   &code_point)) {
        return false;
      }
      const int32_t offset = code_point - block_base_;
      if (offset < 0 || offset >= kUnicodeBlock256Size) {
        LOG(ERROR) << "Unicode is out of range: " << code_point << " in "
                   << absl::Utf8SafeCEscape(text);
        return false;
      }
      encoded->push_back(static_cast<char>(offset));
      is_asciis.push_back(false);
    }
    if (is_asciis.size() == kCharactersPerGroup) {
      (*encoded)[indicator_at] = BuildASCIIIndicator(is_asciis);
      is_asciis.clear();
    }
  }
  if (is_asciis.empty()) {
    // The last group is full: the terminator gets a group of its own.
    encoded->push_back('\x01');
    encoded->push_back(terminator_);
  } else {
    encoded->push_back(terminator_);
    is_asciis.push_back(true);
    (*encoded)[indicator_at] = BuildASCIIIndicator(is_asciis);
  }
  return true;
}

bool UnicodeBlock256Encoding::DecodeInto(
    absl::string_view encoded, std::string* text,
    std::vector<std::string>* tokens) const {
  std::string* out = tokens != nullptr ? &tokens->back() : text;
  size_t indicator_at = 0;
  size_t bit = 0;
  size_t i = 1;
  while (i < encoded.size()) {
    const uint8_t byte = static_cast<uint8_t>(encoded[i]);
    const bool is_ascii =
        (static_cast<uint8_t>(encoded[indicator_at]) >> bit) & 1;
    if (!is_ascii) {
      token_encoding_utils::AppendUTF8Character(block_base_ + byte, out);
    } else if (byte < 0x80) {
      out->push_back(static_cast<char>(byte));
    } else if (encoded[i] == terminator_) {
      // The next token's indicator follows the terminator.
      if (tokens != nullptr && i + 2 < encoded.size()) {
        tokens->emplace_back();
        out = &tokens->back();
      }
      indicator_at = i + 1;
      i += 2;
      bit = 0;
      continue;
    } else {
      LOG(ERROR) << "Wrong encoding string: " << absl::CHexEscape(encoded);
      return false;
    }
    ++i;
    if (++bit == kCharactersPerGroup) {
      indicator_at = i;
      ++i;
      bit = 0;
    }
  }
  return true;
}

bool UnicodeBlock256Encoding::Decode(absl::string_view encoded,
                                     std::string* text) const {
  if (text == nullptr || block_base_ == 0) return false;
  if (encoded.size() < 2) return true;
  return DecodeInto(encoded, text, nullptr);
}

bool UnicodeBlock256Encoding::DecodeToTokens(
    absl::string_view encoded, std::vector<std::string>* tokens) const {
  if (tokens == nullptr || block_base_ == 0) return false;
  if (encoded.size() < 2) return true;
  tokens->emplace_back();
  return DecodeInto(encoded, nullptr, tokens);
}

std::string UnicodeBlock256Encoding::GetClassName() const {
  return "UnicodeBlock256Encoding";
}

uint64_t UnicodeBlock256Encoding::Load(const MemoryChunk& chunk) {
  int32_t language = 0;
  char stored[kUnicodeBlock256StoredBytes] = {};
  const uint64_t used = token_encoding_utils::LoadLanguageAndBytes(
      chunk, &language, stored, kUnicodeBlock256StoredBytes);
  if (used == 0) return 0;
  terminator_ = stored[0];
  // No block from an earlier language survives a stored language that
  // SetLanguage refuses.
  block_base_ = 0;
  SetLanguage(language);
  return used;
}

bool UnicodeBlock256Encoding::Persist(
    StoragePersisterInterface* persister) const {
  const char stored[kUnicodeBlock256StoredBytes] = {terminator_};
  return token_encoding_utils::PersistLanguageAndBytes(
      language_, stored, kUnicodeBlock256StoredBytes, persister);
}

uint64_t UnicodeBlock256Encoding::GetSerializedSizeInBytes() const {
  return token_encoding_utils::LanguageAndBytesSize(
      kUnicodeBlock256StoredBytes);
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
