// Pieces of the token encodings that every dictionary codec shares: the
// part-of-speech forms, the cost forms, the limits and a reader that stays
// inside its input.
#ifndef I18N_CJK_JA_I18N_YOMIRA_DICTIONARY_SYSTEM_TOKEN_BYTES_H_
#define I18N_CJK_JA_I18N_YOMIRA_DICTIONARY_SYSTEM_TOKEN_BYTES_H_

#include <cstdint>
#include <string>

#include "absl/status/status.h"
#include "i18n/cjk/ja/i18n_yomira/dictionary/system/token.h"

namespace i18n_yomira {
namespace dictionary {

// The two flag bits of the part-of-speech form, in this order; codecs
// place them at different bit positions.
enum PosForm : uint8_t {
  kPosFormFrequent = 0,  // 1 byte: index into the frequent-POS table
  kPosFormFull = 1,      // 3 bytes: lid and rid, 12 bits each
  kPosFormSingle = 2,    // 2 bytes: lid = rid
  kPosFormSameAsPrevious = 3,
};

// Reads bytes up to `end`; past it, reads give 0 and mark the token cut.
class TokenByteReader {
 public:
  TokenByteReader(const uint8_t* begin, const uint8_t* end)
      : begin_(begin), p_(begin), end_(end) {}

  uint8_t Byte() {
    if (p_ >= end_) {
      cut_ = true;
      return 0;
    }
    return *p_++;
  }
  uint8_t Peek() const { return p_ < end_ ? *p_ : 0; }
  uint32_t LittleEndian16() {
    const uint32_t low = Byte();
    return low | (static_cast<uint32_t>(Byte()) << 8);
  }
  bool cut() const { return cut_; }
  int read_bytes() const { return static_cast<int>(p_ - begin_); }

 private:
  const uint8_t* begin_;
  const uint8_t* p_;
  const uint8_t* end_;
  bool cut_ = false;
};

// The form the token's POS is stored in; fails for a same-as-previous
// first token.
absl::Status GetPosForm(const TokenInfo& info, int index, PosForm* form);
// "Too large pos id" unless lid and rid are at most kMaxPosId.
absl::Status CheckPosIds(const Token& token);
// The cost limit and the rule for the first token's value.
absl::Status CheckCost(const Token& token);
absl::Status CheckFirstValue(const TokenInfo& info, int index);

absl::Status WritePos(PosForm form, const TokenInfo& info, std::string* out);
void ReadPos(PosForm form, TokenByteReader* reader, TokenInfo* info);
int PosLength(PosForm form);

// Two bytes high first, or one byte (cost >> 8) | 0x80 when `small`.
void WriteCost(int32_t cost, bool small, std::string* out);
int32_t ReadCost(TokenByteReader* reader);
int CostLength(uint8_t lead);

void WriteLittleEndian16(uint32_t value, std::string* out);

}  // namespace dictionary
}  // namespace i18n_yomira

#endif  // I18N_CJK_JA_I18N_YOMIRA_DICTIONARY_SYSTEM_TOKEN_BYTES_H_
