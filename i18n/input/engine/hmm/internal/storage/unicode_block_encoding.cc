#include "i18n/input/engine/hmm/internal/storage/unicode_block_encoding.h"

#include "absl/log/log.h"
#include "i18n/input/engine/hmm/internal/storage/token_encoding_utils.h"
#include "i18n/input/engine/hmm/proto/language.pb.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "util/registration/registerer.h"

namespace i18n_input {
namespace engine {
namespace hmm {

namespace {

constexpr int kIndividualCodeCount = 0x80;
// Language, separator, use separator.
constexpr int kUnicodeBlockStoredBytes = 2;

// Zero-width non-joiner and joiner, which these scripts write inside words.
void AddJoinerCodes(UnicodeBlockEncoding* encoding) {
  encoding->AddIndividualUnicodeEncoding(0x200C, 0x01);
  encoding->AddIndividualUnicodeEncoding(0x200D, 0x02);
}

const auto kUnicodeBlockEncodingRegistration =
    util_registration::internal::RegisterStatically<
        TokenEncodingInterfaceRegisterer>(
        "UnicodeBlockEncoding", __FILE__,
        NewPermanentCallback(&CreateTokenEncoding<UnicodeBlockEncoding>));

}  // namespace

UnicodeBlockEncoding::UnicodeBlockEncoding() : UnicodeBlockEncoding(true) {}

UnicodeBlockEncoding::UnicodeBlockEncoding(bool use_separator)
    : language_(proto::UNKNOWN_LANGUAGE),
      use_separator_(use_separator),
      individual_strings_(kIndividualCodeCount) {}

UnicodeBlockEncoding::~UnicodeBlockEncoding() = default;

bool UnicodeBlockEncoding::SetLanguage(int language) {
  language_ = language;
  ClearIndividualUnicodeEncoding();
  switch (language) {
    case proto::KOREAN:
      block_base_ = 0x30B0;
      return true;
    case proto::HINDI:
    case proto::NEPALI:
    case proto::MARATHI:
    case proto::SANSKRIT:
      block_base_ = 0x0880;
      return true;
    case proto::BENGALI:
    case proto::ASSAMESE:
      block_base_ = 0x0900;
      AddJoinerCodes(this);
      return true;
    case proto::MALAYALAM:
      block_base_ = 0x0C80;
      AddJoinerCodes(this);
      return true;
    case proto::TELUGU:
      block_base_ = 0x0B80;
      AddJoinerCodes(this);
      return true;
    case proto::TAMIL:
      block_base_ = 0x0B00;
      return true;
    case proto::GUJARATI:
      block_base_ = 0x0A00;
      return true;
    case proto::KANNADA:
      block_base_ = 0x0C00;
      AddJoinerCodes(this);
      return true;
    case proto::PUNJABI:
      block_base_ = 0x0980;
      return true;
    case proto::CHINESE_T:
      // Bopomofo, with the five tone marks of the spacing modifier letters.
      block_base_ = 0x3085;
      AddIndividualUnicodeEncoding(0x02C9, 0x01);
      AddIndividualUnicodeEncoding(0x02CA, 0x02);
      AddIndividualUnicodeEncoding(0x02C7, 0x03);
      AddIndividualUnicodeEncoding(0x02CB, 0x04);
      AddIndividualUnicodeEncoding(0x02D9, 0x05);
      return true;
    case proto::ORIYA:
      // Starts one past the block so that U+0B80 still fits.
      block_base_ = 0x0A81;
      return true;
    default:
      LOG(ERROR) << "Unsupported language : " << language;
      return false;
  }
}

bool UnicodeBlockEncoding::Encode(absl::string_view text,
                                  std::string* encoded) const {
  if (block_base_ == 0 || encoded == nullptr) return false;
  size_t position = 0;
  while (position < text.size()) {
    if (position > 0 && use_separator_) encoded->push_back(separator_);
    const uint8_t byte = static_cast<uint8_t>(text[position]);
    if (byte < 0x80) {
      // Such a byte would read back as a separator or another character.
      if ((use_separator_ && text[position] == separator_) ||
          !individual_strings_[byte].empty()) {
        return false;
      }
      encoded->push_back(text[position]);
      ++position;
      continue;
    }
    int32_t code_point = 0;
    if (!token_encoding_utils::ReadUTF8Character(text, &position,
                                                 &code_point)) {
      return false;
    }
    const int32_t offset = code_point - block_base_;
    if (offset >= 0x80 && offset <= 0xFF) {
      encoded->push_back(static_cast<char>(offset));
      continue;
    }
    const auto it = individual_codes_.find(code_point);
    if (it == individual_codes_.end()) return false;
    encoded->push_back(it->second);
  }
  return true;
}

void UnicodeBlockEncoding::AppendDecodedByte(uint8_t byte,
                                             std::string* text) const {
  if (byte >= 0x80) {
    token_encoding_utils::AppendUTF8Character(block_base_ + byte, text);
  } else if (!individual_strings_[byte].empty()) {
    text->append(individual_strings_[byte]);
  } else {
    text->push_back(static_cast<char>(byte));
  }
}

bool UnicodeBlockEncoding::Decode(absl::string_view encoded,
                                  std::string* text) const {
  if (block_base_ == 0 || text == nullptr) return false;
  for (const char c : encoded) {
    if (c == separator_) continue;
    AppendDecodedByte(static_cast<uint8_t>(c), text);
  }
  return true;
}

bool UnicodeBlockEncoding::DecodeToTokens(
    absl::string_view encoded, std::vector<std::string>* tokens) const {
  if (block_base_ == 0 || !use_separator_ || tokens == nullptr) return false;
  for (size_t i = 0; i < encoded.size(); ++i) {
    if (encoded[i] != separator_) {
      tokens->emplace_back();
    } else if (i == 0 || i + 1 == encoded.size() ||
               encoded[i + 1] == separator_) {
      return false;
    } else {
      // The separator joins the next character to the current token.
      ++i;
    }
    AppendDecodedByte(static_cast<uint8_t>(encoded[i]), &tokens->back());
  }
  return true;
}

std::string UnicodeBlockEncoding::GetClassName() const {
  return "UnicodeBlockEncoding";
}

uint64_t UnicodeBlockEncoding::Load(const MemoryChunk& chunk) {
  int32_t language = 0;
  char stored[kUnicodeBlockStoredBytes] = {};
  const uint64_t used = token_encoding_utils::LoadLanguageAndBytes(
      chunk, &language, stored, kUnicodeBlockStoredBytes);
  if (used == 0) return 0;
  separator_ = stored[0];
  use_separator_ = stored[1] != 0;
  // No block from an earlier language survives a stored language that
  // SetLanguage refuses.
  block_base_ = 0;
  SetLanguage(language);
  return used;
}

bool UnicodeBlockEncoding::Persist(StoragePersisterInterface* persister) const {
  const char stored[kUnicodeBlockStoredBytes] = {
      separator_, static_cast<char>(use_separator_ ? 1 : 0)};
  return token_encoding_utils::PersistLanguageAndBytes(
      language_, stored, kUnicodeBlockStoredBytes, persister);
}

uint64_t UnicodeBlockEncoding::GetSerializedSizeInBytes() const {
  return token_encoding_utils::LanguageAndBytesSize(kUnicodeBlockStoredBytes);
}

void UnicodeBlockEncoding::ClearIndividualUnicodeEncoding() {
  individual_codes_.clear();
  individual_strings_.assign(kIndividualCodeCount, std::string());
}

void UnicodeBlockEncoding::AddIndividualUnicodeEncoding(int code_point,
                                                        char code) {
  const uint8_t byte = static_cast<uint8_t>(code);
  if (byte >= kIndividualCodeCount) {
    LOG(ERROR) << "Individual code " << static_cast<int>(byte)
               << " is not below 0x80";
    return;
  }
  individual_codes_[code_point] = code;
  individual_strings_[byte].clear();
  token_encoding_utils::AppendUTF8Character(code_point,
                                            &individual_strings_[byte]);
}

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
