// What a token dictionary answers for a token: a 64-bit token id, the
// language the token belongs to, and the token's encoded string, the byte
// form from which the keys of the user and static dictionaries are built.
//
// Token ids: bits 0-20 the payload (a code point, or the dictionary's token
// code); bit 21 the Korean token data's own ids; bit 23 a code point typed
// on the source side; bit 24 a single target character; bit 28 a code
// point; bits 29-31 the category of the dictionary that issued the id.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TOKEN_VALUE_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TOKEN_VALUE_H_

#include <cstdint>
#include <string>

namespace i18n_input {
namespace engine {
namespace hmm {

inline constexpr uint64_t kTokenPayloadMask = 0x1FFFFF;
inline constexpr uint64_t kKoreanTokenBit = uint64_t{1} << 21;
inline constexpr uint64_t kSourceCodePointBit = uint64_t{1} << 23;
inline constexpr uint64_t kTargetCodePointBit = uint64_t{1} << 24;
inline constexpr uint64_t kCodePointBit = uint64_t{1} << 28;
inline constexpr int kTokenCategoryShift = 29;

// Category and language wildcards of queries and dictionaries.
inline constexpr int32_t kAnyTokenCategory = -1;
inline constexpr int32_t kNoTokenCategory = -2;
inline constexpr int32_t kAnyLanguage = 26;  // proto::UNKNOWN_LANGUAGE

// The category bits of an id; the category is taken as an unsigned 32-bit
// value, as the dictionaries store it.
inline uint64_t TokenCategoryBits(int32_t category) {
  return uint64_t{static_cast<uint32_t>(category)} << kTokenCategoryShift;
}

struct TokenValue {
  // Strict weak order of maps of token values: language, then id, then a
  // whole match before a partial one. The encoded string never counts.
  bool LessThan(const TokenValue& other) const;
  // "Token id: 0x<id>, language id: <language>, category: <bits 29-31>."
  std::string DebugString() const;

  std::string encoded_string;
  uint64_t token_id = 0;
  int16_t language = kAnyLanguage;
  // Found through a key shorter than the token's full key.
  bool partial_match = false;
};

// TokenValue::LessThan for ordered containers.
struct TokenValueComparator {
  bool operator()(const TokenValue& a, const TokenValue& b) const {
    return a.LessThan(b);
  }
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_TOKEN_VALUE_H_
