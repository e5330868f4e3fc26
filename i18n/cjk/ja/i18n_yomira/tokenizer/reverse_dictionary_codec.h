// The codec of the reverse dictionary: keys are surface forms in the
// compact code (kana in one byte, common kanji in two), values are
// readings with hiragana exchanged into one byte, and every token stores a
// value-trie id below 2^24 and may carry an accent type.
//
// Token: flags (0x80 last token; 0x40 id below 2^16 in 2 bytes; 0x30 POS
// form; 0x08 no accent; 0x07 accent type), cost, POS, value id.
#ifndef I18N_CJK_JA_I18N_YOMIRA_TOKENIZER_REVERSE_DICTIONARY_CODEC_H_
#define I18N_CJK_JA_I18N_YOMIRA_TOKENIZER_REVERSE_DICTIONARY_CODEC_H_

#include <string>
#include <vector>

#include "i18n/cjk/ja/i18n_yomira/dictionary/system/codec_interface.h"

namespace i18n_yomira {
namespace tokenizer {

class ReverseDictionaryCodec
    : public dictionary::SystemDictionaryCodecInterface {
 public:
  static constexpr int kCrammedAccentMax = 7;

  std::string GetSectionNameForKey() const override { return "key"; }
  std::string GetSectionNameForValue() const override { return "value"; }
  std::string GetSectionNameForTokens() const override { return "tokens"; }
  std::string GetSectionNameForPos() const override { return "freq_pos"; }

  void EncodeValue(absl::string_view src, std::string* dst) const override;
  void DecodeValue(absl::string_view src, std::string* dst) const override;
  void EncodeKey(absl::string_view src, std::string* dst) const override;
  void DecodeKey(absl::string_view src, std::string* dst) const override;
  size_t GetEncodedKeyLength(absl::string_view src) const override;
  size_t GetDecodedKeyLength(absl::string_view src) const override;
  size_t EncodeFirstKeyCodePoint(absl::string_view src,
                                 dictionary::CodePointCode* code) const override;

  absl::Status EncodeTokens(const std::vector<dictionary::TokenInfo>& tokens,
                            std::string* output) const override;
  absl::Status EncodeToken(const std::vector<dictionary::TokenInfo>& tokens,
                           int index, std::string* output) const;
  void DecodeTokens(const uint8_t* ptr, const uint8_t* end,
                    std::vector<dictionary::TokenInfo>* tokens) const override;
  bool DecodeToken(const uint8_t* ptr, const uint8_t* end,
                   dictionary::TokenInfo* token_info,
                   int* read_bytes) const override;
  // Not supported by this encoding: logs an error and reads nothing.
  bool ReadTokenForReverseLookup(const uint8_t* ptr, const uint8_t* end,
                                 int* value_id,
                                 int* read_bytes) const override;
  uint8_t GetTokensTerminationFlag() const override { return 0xFF; }
  int GetCrammedAccentMax() const { return kCrammedAccentMax; }
};

}  // namespace tokenizer
}  // namespace i18n_yomira

#endif  // I18N_CJK_JA_I18N_YOMIRA_TOKENIZER_REVERSE_DICTIONARY_CODEC_H_
