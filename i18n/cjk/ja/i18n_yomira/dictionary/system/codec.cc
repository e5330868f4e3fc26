#include "i18n/cjk/ja/i18n_yomira/dictionary/system/codec.h"

#include <memory>

#include "absl/strings/str_cat.h"
#include "i18n/cjk/ja/i18n_yomira/dictionary/system/text_codec.h"
#include "i18n/cjk/ja/i18n_yomira/dictionary/system/token_bytes.h"

namespace i18n_yomira {
namespace dictionary {
namespace {

constexpr uint8_t kLastTokenFlag = 0x80;
constexpr uint8_t kCrammedIdFlag = 0x40;
constexpr uint8_t kAttributeFlag = 0x10;
constexpr int kPosFormShift = 2;
constexpr uint8_t kValueTypeFlagMask = 0x03;
constexpr int32_t kValueIdLimit = 1 << 22;

enum class FieldOrder { kPosCostValue, kCostPosValue };

absl::Status EncodeSystemToken(FieldOrder order,
                               const std::vector<TokenInfo>& tokens, int index,
                               std::string* output) {
  if (index < 0 || index >= static_cast<int>(tokens.size())) {
    return absl::InvalidArgumentError("Check failed: index < tokens.size()");
  }
  const TokenInfo& info = tokens[index];
  if (info.token == nullptr) {
    return absl::InvalidArgumentError("Check failed: token");
  }
  const Token& token = *info.token;
  absl::Status status = CheckPosIds(token);
  PosForm form = kPosFormFull;
  if (status.ok()) status = GetPosForm(info, index, &form);
  if (status.ok()) status = CheckFirstValue(info, index);
  if (status.ok()) status = CheckCost(token);
  if (!status.ok()) return status;

  uint8_t value_flag = 0;
  switch (info.value_type) {
    case TokenInfo::VALUE_SAME_AS_PREVIOUS: value_flag = 3; break;
    case TokenInfo::VALUE_IS_KEY: value_flag = 1; break;
    case TokenInfo::VALUE_IS_KATAKANA_KEY: value_flag = 2; break;
    default: break;
  }
  uint8_t flags = static_cast<uint8_t>(form << kPosFormShift) | value_flag;
  if (index + 1 == static_cast<int>(tokens.size())) flags |= kLastTokenFlag;
  if (token.attributes & 1) flags |= kAttributeFlag;
  const bool crammed = (flags & 0x1F) == 0;
  if (crammed) flags |= kCrammedIdFlag;

  std::string bytes(1, '\0');
  const bool small_cost =
      info.cost_type == TokenInfo::COST_SMALL_ENCODING_ALLOWED;
  if (order == FieldOrder::kCostPosValue) {
    WriteCost(token.cost, small_cost, &bytes);
  }
  status = WritePos(form, info, &bytes);
  if (!status.ok()) return status;
  if (order == FieldOrder::kPosCostValue) {
    WriteCost(token.cost, small_cost, &bytes);
  }
  if (value_flag == 0) {
    const int32_t id = info.id_in_value_trie;
    if (id < 0 || id >= kValueIdLimit) {
      return absl::InvalidArgumentError(absl::StrCat(
          "Too large word trie (should be less than 2^22)\t", id));
    }
    WriteLittleEndian16(id, &bytes);
    if (crammed) {
      flags |= static_cast<uint8_t>((id >> 16) & 0x3F);
    } else {
      bytes.push_back(static_cast<char>(id >> 16));
    }
  }
  bytes[0] = static_cast<char>(flags);
  output->append(bytes);
  return absl::OkStatus();
}

// The flags as interpreted: a crammed-id byte keeps only its top bits.
uint8_t EffectiveFlags(uint8_t flags) {
  return (flags & kCrammedIdFlag) ? (flags & 0xC0) : flags;
}

bool DecodeSystemToken(FieldOrder order, const uint8_t* ptr,
                       const uint8_t* end, TokenInfo* info, int* read_bytes) {
  TokenByteReader reader(ptr, end);
  const uint8_t raw = reader.Byte();
  const uint8_t flags = EffectiveFlags(raw);
  Token* token = info->token;
  if (flags & kAttributeFlag) token->attributes |= 1;
  const PosForm form = static_cast<PosForm>((flags >> kPosFormShift) & 3);
  if (order == FieldOrder::kCostPosValue) token->cost = ReadCost(&reader);
  ReadPos(form, &reader, info);
  if (order == FieldOrder::kPosCostValue) token->cost = ReadCost(&reader);
  switch (flags & kValueTypeFlagMask) {
    case 0: {
      info->value_type = TokenInfo::VALUE_IN_TRIE;
      int32_t id = static_cast<int32_t>(reader.LittleEndian16());
      if (raw & kCrammedIdFlag) {
        id += (raw & 0x3F) << 16;
      } else {
        id += reader.Byte() << 16;
      }
      info->id_in_value_trie = id;
      break;
    }
    case 1: info->value_type = TokenInfo::VALUE_IS_KEY; break;
    case 2: info->value_type = TokenInfo::VALUE_IS_KATAKANA_KEY; break;
    default: info->value_type = TokenInfo::VALUE_SAME_AS_PREVIOUS; break;
  }
  if (reader.cut()) {
    *read_bytes = 0;
    return false;
  }
  *read_bytes = reader.read_bytes();
  return (raw & kLastTokenFlag) == 0;
}

bool SkipSystemToken(FieldOrder order, const uint8_t* ptr, const uint8_t* end,
                     int* value_id, int* read_bytes) {
  TokenByteReader reader(ptr, end);
  const uint8_t raw = reader.Byte();
  const uint8_t flags = EffectiveFlags(raw);
  const int pos_length =
      PosLength(static_cast<PosForm>((flags >> kPosFormShift) & 3));
  auto skip = [&reader](int n) {
    for (int i = 0; i < n; ++i) reader.Byte();
  };
  if (order == FieldOrder::kPosCostValue) skip(pos_length);
  skip(CostLength(reader.Peek()));
  if (order == FieldOrder::kCostPosValue) skip(pos_length);
  *value_id = -1;
  if ((flags & kValueTypeFlagMask) == 0) {
    int32_t id = static_cast<int32_t>(reader.LittleEndian16());
    id += (raw & kCrammedIdFlag) ? (raw & 0x3F) << 16 : reader.Byte() << 16;
    *value_id = id;
  }
  if (reader.cut()) {
    *value_id = -1;
    *read_bytes = 0;
    return false;
  }
  *read_bytes = reader.read_bytes();
  return (raw & kLastTokenFlag) == 0;
}

}  // namespace

void DecodeTokensWith(const SystemDictionaryCodecInterface& codec,
                      const uint8_t* ptr, const uint8_t* end,
                      std::vector<TokenInfo>* tokens) {
  bool more = true;
  while (more) {
    auto token = std::make_unique<Token>();
    TokenInfo info(token.get());
    int read_bytes = 0;
    more = codec.DecodeToken(ptr, end, &info, &read_bytes);
    if (read_bytes == 0) return;
    token.release();
    tokens->push_back(info);
    ptr += read_bytes;
  }
}

namespace {

CompactTextLayout LayoutOf(bool internal_layout) {
  return internal_layout ? CompactTextLayout::kInternal
                         : CompactTextLayout::kSystem;
}
FieldOrder OrderOf(bool internal_layout) {
  return internal_layout ? FieldOrder::kCostPosValue
                         : FieldOrder::kPosCostValue;
}

}  // namespace

void SystemDictionaryCodecBase::EncodeValue(absl::string_view src,
                                            std::string* dst) const {
  EncodeCompactText(LayoutOf(internal_layout_), src, dst);
}
void SystemDictionaryCodecBase::DecodeValue(absl::string_view src,
                                            std::string* dst) const {
  DecodeCompactText(LayoutOf(internal_layout_), src, dst);
}
void SystemDictionaryCodecBase::EncodeKey(absl::string_view src,
                                          std::string* dst) const {
  ExchangeCodePoints(kSystemKeyExchange, src, dst);
}
void SystemDictionaryCodecBase::DecodeKey(absl::string_view src,
                                          std::string* dst) const {
  ExchangeCodePoints(kSystemKeyExchange, src, dst);
}
size_t SystemDictionaryCodecBase::GetEncodedKeyLength(
    absl::string_view src) const {
  return ExchangedLength(kSystemKeyExchange, src);
}
size_t SystemDictionaryCodecBase::GetDecodedKeyLength(
    absl::string_view src) const {
  return ExchangedLength(kSystemKeyExchange, src);
}
size_t SystemDictionaryCodecBase::EncodeFirstKeyCodePoint(
    absl::string_view src, CodePointCode* code) const {
  return ExchangeFirstCodePoint(kSystemKeyExchange, src, code);
}
absl::Status SystemDictionaryCodecBase::EncodeTokens(
    const std::vector<TokenInfo>& tokens, std::string* output) const {
  return EncodeTokensWith(*this, tokens, output);
}
absl::Status SystemDictionaryCodecBase::EncodeToken(
    const std::vector<TokenInfo>& tokens, int index,
    std::string* output) const {
  return EncodeSystemToken(OrderOf(internal_layout_), tokens, index, output);
}
void SystemDictionaryCodecBase::DecodeTokens(
    const uint8_t* ptr, const uint8_t* end,
    std::vector<TokenInfo>* tokens) const {
  DecodeTokensWith(*this, ptr, end, tokens);
}
bool SystemDictionaryCodecBase::DecodeToken(const uint8_t* ptr,
                                            const uint8_t* end,
                                            TokenInfo* token_info,
                                            int* read_bytes) const {
  return DecodeSystemToken(OrderOf(internal_layout_), ptr, end, token_info,
                           read_bytes);
}
bool SystemDictionaryCodecBase::ReadTokenForReverseLookup(
    const uint8_t* ptr, const uint8_t* end, int* value_id,
    int* read_bytes) const {
  return SkipSystemToken(OrderOf(internal_layout_), ptr, end, value_id,
                         read_bytes);
}

}  // namespace dictionary
}  // namespace i18n_yomira
