// The two system dictionary codecs. Both exchange ASCII with kana in keys
// and store values in the compact code; they differ in the value layout
// and in the order of a token's fields (POS, cost, value id for
// SystemDictionaryCodec; cost, POS, value id for the internal one).
//
// Token flags byte: 0x80 last token; 0x40 crammed id (bits 16-21 of the
// value id in bits 0-5, set when the low five bits would be 0); 0x10
// attribute bit 0; 0x0C POS form; 0x03 value form.
#ifndef I18N_CJK_JA_I18N_YOMIRA_DICTIONARY_SYSTEM_CODEC_H_
#define I18N_CJK_JA_I18N_YOMIRA_DICTIONARY_SYSTEM_CODEC_H_

#include <string>
#include <vector>

#include "i18n/cjk/ja/i18n_yomira/dictionary/system/codec_interface.h"

namespace i18n_yomira {
namespace dictionary {

// What the two system codecs share: everything but the section names,
// with the value layout and the token field order as parameters.
class SystemDictionaryCodecBase : public SystemDictionaryCodecInterface {
 public:
  void EncodeValue(absl::string_view src, std::string* dst) const override;
  void DecodeValue(absl::string_view src, std::string* dst) const override;
  void EncodeKey(absl::string_view src, std::string* dst) const override;
  void DecodeKey(absl::string_view src, std::string* dst) const override;
  size_t GetEncodedKeyLength(absl::string_view src) const override;
  size_t GetDecodedKeyLength(absl::string_view src) const override;
  size_t EncodeFirstKeyCodePoint(absl::string_view src,
                                 CodePointCode* code) const override;

  absl::Status EncodeTokens(const std::vector<TokenInfo>& tokens,
                            std::string* output) const override;
  // Appends token `index` of `tokens`.
  absl::Status EncodeToken(const std::vector<TokenInfo>& tokens, int index,
                           std::string* output) const;
  void DecodeTokens(const uint8_t* ptr, const uint8_t* end,
                    std::vector<TokenInfo>* tokens) const override;
  bool DecodeToken(const uint8_t* ptr, const uint8_t* end,
                   TokenInfo* token_info, int* read_bytes) const override;
  bool ReadTokenForReverseLookup(const uint8_t* ptr, const uint8_t* end,
                                 int* value_id,
                                 int* read_bytes) const override;
  uint8_t GetTokensTerminationFlag() const override { return 0xFF; }

 protected:
  // `internal_layout`: the internal value layout and the field order
  // cost, POS, value id.
  explicit SystemDictionaryCodecBase(bool internal_layout)
      : internal_layout_(internal_layout) {}

 private:
  const bool internal_layout_;
};

class SystemDictionaryCodec : public SystemDictionaryCodecBase {
 public:
  SystemDictionaryCodec() : SystemDictionaryCodecBase(false) {}
  std::string GetSectionNameForKey() const override { return "k"; }
  std::string GetSectionNameForValue() const override { return "v"; }
  std::string GetSectionNameForTokens() const override { return "t"; }
  std::string GetSectionNameForPos() const override { return "p"; }
};

class InternalSystemDictionaryCodec : public SystemDictionaryCodecBase {
 public:
  InternalSystemDictionaryCodec() : SystemDictionaryCodecBase(true) {}
  std::string GetSectionNameForKey() const override { return "key"; }
  std::string GetSectionNameForValue() const override { return "value"; }
  std::string GetSectionNameForTokens() const override { return "tokens"; }
  std::string GetSectionNameForPos() const override { return "freq_pos"; }
};

// Appends decoded tokens (each with a new Token the caller owns) until
// the last one or the first one cut by `end`; shared by every codec.
void DecodeTokensWith(const SystemDictionaryCodecInterface& codec,
                      const uint8_t* ptr, const uint8_t* end,
                      std::vector<TokenInfo>* tokens);
// EncodeToken for each token into a cleared `output`, then the check that
// the stream does not start with the termination flag; shared likewise.
template <typename Codec>
absl::Status EncodeTokensWith(const Codec& codec,
                              const std::vector<TokenInfo>& tokens,
                              std::string* output) {
  output->clear();
  for (int i = 0; i < static_cast<int>(tokens.size()); ++i) {
    absl::Status status = codec.EncodeToken(tokens, i, output);
    if (!status.ok()) {
      output->clear();
      return status;
    }
  }
  if (!output->empty() && static_cast<uint8_t>((*output)[0]) ==
                              codec.GetTokensTerminationFlag()) {
    output->clear();
    return absl::InvalidArgumentError(
        "Check failed: (*output)[0] != GetTokensTerminationFlag()");
  }
  return absl::OkStatus();
}

}  // namespace dictionary
}  // namespace i18n_yomira

#endif  // I18N_CJK_JA_I18N_YOMIRA_DICTIONARY_SYSTEM_CODEC_H_
