#include "i18n/cjk/ja/i18n_yomira/dictionary/system/token_bytes.h"

#include "absl/strings/str_cat.h"

namespace i18n_yomira {
namespace dictionary {

absl::Status GetPosForm(const TokenInfo& info, int index, PosForm* form) {
  switch (info.pos_type) {
    case TokenInfo::POS_FREQUENT:
      *form = kPosFormFrequent;
      return absl::OkStatus();
    case TokenInfo::POS_SAME_AS_PREVIOUS:
      if (index == 0) {
        return absl::InvalidArgumentError(
            "First token cannot become the SameAsPrevPos. (flags & "
            "kPosTypeFlagMask != kSameAsPrevPosFlag)");
      }
      *form = kPosFormSameAsPrevious;
      return absl::OkStatus();
    default:
      *form = info.token->lid == info.token->rid ? kPosFormSingle
                                                 : kPosFormFull;
      return absl::OkStatus();
  }
}

absl::Status CheckPosIds(const Token& token) {
  if (token.lid > kMaxPosId || token.rid > kMaxPosId) {
    return absl::InvalidArgumentError(absl::StrCat(
        "Too large pos id: lid ", token.lid, ", rid ", token.rid));
  }
  return absl::OkStatus();
}

absl::Status CheckCost(const Token& token) {
  if (token.cost > kCostMax || token.cost < 0) {
    return absl::InvalidArgumentError(
        "Assuming cost is within 15bits. (token->cost <= kCostMax)");
  }
  return absl::OkStatus();
}

absl::Status CheckFirstValue(const TokenInfo& info, int index) {
  if (index == 0 && info.value_type == TokenInfo::VALUE_SAME_AS_PREVIOUS) {
    return absl::InvalidArgumentError(
        "First token cannot become the SameAsPrevValue. (flags & "
        "kValueTypeFlagMask != kSameAsPrevValueFlag)");
  }
  return absl::OkStatus();
}

absl::Status WritePos(PosForm form, const TokenInfo& info, std::string* out) {
  const Token& token = *info.token;
  switch (form) {
    case kPosFormFrequent:
      if (info.id_in_frequent_pos_map < 0 ||
          info.id_in_frequent_pos_map > 0xFF) {
        return absl::InvalidArgumentError(absl::StrCat(
            "Check failed: id >= 0 (frequent pos index ",
            info.id_in_frequent_pos_map, " does not fit a byte)"));
      }
      out->push_back(static_cast<char>(info.id_in_frequent_pos_map));
      break;
    case kPosFormFull:
      out->push_back(static_cast<char>(token.lid & 0xFF));
      out->push_back(static_cast<char>((token.lid >> 8) |
                                       ((token.rid & 0x0F) << 4)));
      out->push_back(static_cast<char>(token.rid >> 4));
      break;
    case kPosFormSingle:
      WriteLittleEndian16(token.lid, out);
      break;
    case kPosFormSameAsPrevious:
      break;
  }
  return absl::OkStatus();
}

void ReadPos(PosForm form, TokenByteReader* reader, TokenInfo* info) {
  Token* token = info->token;
  switch (form) {
    case kPosFormFrequent:
      info->id_in_frequent_pos_map = reader->Byte();
      info->pos_type = TokenInfo::POS_FREQUENT;
      break;
    case kPosFormFull: {
      const uint32_t b0 = reader->Byte();
      const uint32_t b1 = reader->Byte();
      const uint32_t b2 = reader->Byte();
      token->lid = static_cast<uint16_t>(b0 | ((b1 & 0x0F) << 8));
      token->rid = static_cast<uint16_t>((b1 >> 4) | (b2 << 4));
      break;
    }
    case kPosFormSingle:
      token->lid = token->rid = static_cast<uint16_t>(reader->LittleEndian16());
      break;
    case kPosFormSameAsPrevious:
      info->pos_type = TokenInfo::POS_SAME_AS_PREVIOUS;
      break;
  }
}

int PosLength(PosForm form) {
  static constexpr int kLengths[] = {1, 3, 2, 0};
  return kLengths[form];
}

void WriteCost(int32_t cost, bool small, std::string* out) {
  if (small) {
    out->push_back(static_cast<char>((cost >> 8) | 0x80));
  } else {
    out->push_back(static_cast<char>(cost >> 8));
    out->push_back(static_cast<char>(cost & 0xFF));
  }
}

int32_t ReadCost(TokenByteReader* reader) {
  const int32_t lead = reader->Byte();
  if (lead & 0x80) return (lead & 0x7F) << 8;
  return (lead << 8) + reader->Byte();
}

int CostLength(uint8_t lead) { return (lead & 0x80) ? 1 : 2; }

void WriteLittleEndian16(uint32_t value, std::string* out) {
  out->push_back(static_cast<char>(value & 0xFF));
  out->push_back(static_cast<char>((value >> 8) & 0xFF));
}

}  // namespace dictionary
}  // namespace i18n_yomira
