#include "i18n/cjk/ja/i18n_yomira/tokenizer/reverse_dictionary_codec.h"

#include "absl/log/log.h"
#include "absl/strings/str_cat.h"
#include "i18n/cjk/ja/i18n_yomira/dictionary/system/codec.h"
#include "i18n/cjk/ja/i18n_yomira/dictionary/system/text_codec.h"
#include "i18n/cjk/ja/i18n_yomira/dictionary/system/token_bytes.h"

namespace i18n_yomira {
namespace tokenizer {
namespace {

using dictionary::CompactTextLayout;
using dictionary::PosForm;
using dictionary::TokenByteReader;
using dictionary::TokenInfo;

// Every hiragana, the middle dot, the prolonged sound mark and the
// full-width tilde take one byte.
constexpr dictionary::CodePointSwap kValueSwaps[] = {
    {0x01, 0x1F, 0x3040}, {0x40, 0x4F, 0x3020}, {0x60, 0x7F, 0x3010},
    {0x50, 0x5E, 0x3040}, {0x23, 0x24, 0x30D8}, {0x25, 0x25, 0xFF39}};
constexpr dictionary::CodePointExchange kValueExchange(kValueSwaps);

constexpr uint8_t kLastTokenFlag = 0x80;
constexpr uint8_t kShortIdFlag = 0x40;
constexpr int kPosFormShift = 4;
constexpr uint8_t kNoAccentFlag = 0x08;
constexpr int32_t kMaxValueId = (1 << 24) - 1;

}  // namespace

void ReverseDictionaryCodec::EncodeValue(absl::string_view src,
                                         std::string* dst) const {
  dictionary::ExchangeCodePoints(kValueExchange, src, dst);
}
void ReverseDictionaryCodec::DecodeValue(absl::string_view src,
                                         std::string* dst) const {
  dictionary::ExchangeCodePoints(kValueExchange, src, dst);
}
void ReverseDictionaryCodec::EncodeKey(absl::string_view src,
                                       std::string* dst) const {
  dictionary::EncodeCompactText(CompactTextLayout::kInternal, src, dst);
}
void ReverseDictionaryCodec::DecodeKey(absl::string_view src,
                                       std::string* dst) const {
  dictionary::DecodeCompactText(CompactTextLayout::kInternal, src, dst);
}
size_t ReverseDictionaryCodec::GetEncodedKeyLength(
    absl::string_view src) const {
  return dictionary::CompactTextLength(CompactTextLayout::kInternal, src);
}
size_t ReverseDictionaryCodec::EncodeFirstKeyCodePoint(
    absl::string_view src, dictionary::CodePointCode* code) const {
  return dictionary::EncodeFirstCompactCodePoint(CompactTextLayout::kInternal,
                                                 src, code);
}
size_t ReverseDictionaryCodec::GetDecodedKeyLength(
    absl::string_view src) const {
  std::string decoded;
  DecodeKey(src, &decoded);
  return decoded.size();
}

absl::Status ReverseDictionaryCodec::EncodeTokens(
    const std::vector<TokenInfo>& tokens, std::string* output) const {
  return dictionary::EncodeTokensWith(*this, tokens, output);
}

absl::Status ReverseDictionaryCodec::EncodeToken(
    const std::vector<TokenInfo>& tokens, int index,
    std::string* output) const {
  if (index < 0 || index >= static_cast<int>(tokens.size())) {
    return absl::InvalidArgumentError("Check failed: index < tokens.size()");
  }
  const TokenInfo& info = tokens[index];
  if (info.token == nullptr) {
    return absl::InvalidArgumentError("Check failed: token");
  }
  const dictionary::Token& token = *info.token;
  absl::Status status = dictionary::CheckPosIds(token);
  PosForm form = dictionary::kPosFormFull;
  if (status.ok()) status = dictionary::GetPosForm(info, index, &form);
  if (!status.ok()) return status;

  uint8_t accent_bits = kNoAccentFlag;
  if (info.accent_encoding_type != TokenInfo::ACCENT_NONE) {
    if (info.accent_type < 0 || info.accent_type > kCrammedAccentMax) {
      return absl::InvalidArgumentError(absl::StrCat(
          "Check failed: token_info.accent_type <= kCrammedAccentMax (",
          info.accent_type, ")"));
    }
    accent_bits = static_cast<uint8_t>(info.accent_type);
  }
  status = dictionary::CheckCost(token);
  if (!status.ok()) return status;

  uint8_t flags = static_cast<uint8_t>(form << kPosFormShift) | accent_bits;
  if (index + 1 == static_cast<int>(tokens.size())) flags |= kLastTokenFlag;
  const int32_t id = info.id_in_value_trie;
  if (id >= 0 && id < 0x10000) flags |= kShortIdFlag;

  std::string bytes(1, static_cast<char>(flags));
  dictionary::WriteCost(
      token.cost,
      token.cost >= 256 &&
          info.cost_type == TokenInfo::COST_SMALL_ENCODING_ALLOWED,
      &bytes);
  status = dictionary::WritePos(form, info, &bytes);
  if (!status.ok()) return status;
  if (id < 0 || id > kMaxValueId) {
    return absl::InvalidArgumentError(absl::StrCat(
        "Too large word trie: ID = ", id, ", limit = ", kMaxValueId));
  }
  dictionary::WriteLittleEndian16(id, &bytes);
  if ((flags & kShortIdFlag) == 0) bytes.push_back(static_cast<char>(id >> 16));
  output->append(bytes);
  return absl::OkStatus();
}

void ReverseDictionaryCodec::DecodeTokens(
    const uint8_t* ptr, const uint8_t* end,
    std::vector<TokenInfo>* tokens) const {
  dictionary::DecodeTokensWith(*this, ptr, end, tokens);
}

bool ReverseDictionaryCodec::DecodeToken(const uint8_t* ptr,
                                         const uint8_t* end,
                                         TokenInfo* token_info,
                                         int* read_bytes) const {
  TokenByteReader reader(ptr, end);
  const uint8_t flags = reader.Byte();
  if ((flags & kNoAccentFlag) == 0) {
    token_info->accent_type = flags & 0x07;
    token_info->accent_encoding_type = TokenInfo::ACCENT_IN_VALUE;
  } else {
    token_info->accent_encoding_type = TokenInfo::ACCENT_NONE;
  }
  token_info->token->cost = dictionary::ReadCost(&reader);
  dictionary::ReadPos(static_cast<PosForm>((flags >> kPosFormShift) & 3),
                      &reader, token_info);
  token_info->value_type = TokenInfo::VALUE_IN_TRIE;
  int32_t id = static_cast<int32_t>(reader.LittleEndian16());
  if ((flags & kShortIdFlag) == 0) id += reader.Byte() << 16;
  token_info->id_in_value_trie = id;
  if (reader.cut()) {
    *read_bytes = 0;
    return false;
  }
  *read_bytes = reader.read_bytes();
  return (flags & kLastTokenFlag) == 0;
}

bool ReverseDictionaryCodec::ReadTokenForReverseLookup(const uint8_t*,
                                                       const uint8_t*,
                                                       int* value_id,
                                                       int* read_bytes) const {
  LOG(ERROR) << "ReadTokenForReverseLookup() is not supported.";
  *value_id = -1;
  *read_bytes = 0;
  return false;
}

}  // namespace tokenizer
}  // namespace i18n_yomira
