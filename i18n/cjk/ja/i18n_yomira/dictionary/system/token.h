// A dictionary entry and its encoding state, as they cross the codec
// interface.
#ifndef I18N_CJK_JA_I18N_YOMIRA_DICTIONARY_SYSTEM_TOKEN_H_
#define I18N_CJK_JA_I18N_YOMIRA_DICTIONARY_SYSTEM_TOKEN_H_

#include <cstdint>
#include <string>

namespace i18n_yomira {
namespace dictionary {

struct Token {
  std::string key;
  std::string value;
  int32_t cost = 0;  // 0 ... kCostMax in the encodings
  uint16_t lid = 0;  // 0 ... kMaxPosId in the encodings
  uint16_t rid = 0;
  uint8_t attributes = 0;  // the encodings carry bit 0 only
};

constexpr int32_t kCostMax = 32767;
constexpr int32_t kMaxPosId = 4095;

struct TokenInfo {
  enum PosType { POS_IN_TOKEN = 0, POS_FREQUENT = 1, POS_SAME_AS_PREVIOUS = 2 };
  enum ValueType {
    VALUE_IN_TRIE = 0,
    VALUE_SAME_AS_PREVIOUS = 1,
    VALUE_IS_KEY = 2,
    VALUE_IS_KATAKANA_KEY = 3,
  };
  enum CostType { COST_DEFAULT = 0, COST_SMALL_ENCODING_ALLOWED = 1 };
  enum AccentEncodingType { ACCENT_NONE = 0, ACCENT_IN_VALUE = 1 };

  TokenInfo() = default;
  explicit TokenInfo(Token* t) : token(t) {}
  // Back to the fresh state, keeping `token`.
  void Clear() { *this = TokenInfo(token); }

  Token* token = nullptr;  // not owned
  int32_t id_in_value_trie = -1;
  int32_t id_in_frequent_pos_map = -1;
  int32_t pos_type = POS_IN_TOKEN;
  int32_t value_type = VALUE_IN_TRIE;
  int32_t cost_type = COST_DEFAULT;
  int32_t accent_encoding_type = ACCENT_NONE;
  int32_t accent_type = -1;
};

}  // namespace dictionary
}  // namespace i18n_yomira

#endif  // I18N_CJK_JA_I18N_YOMIRA_DICTIONARY_SYSTEM_TOKEN_H_
