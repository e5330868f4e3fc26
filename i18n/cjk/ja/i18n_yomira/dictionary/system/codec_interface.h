// The byte encodings of a Japanese dictionary image: keys and values in
// their tries, and each key's token stream. The code that builds an image
// and the code that opens it must use the same codec.
//
// Decoders take the end of their input and never read past it: a
// multi-byte code cut by the end decodes no further, and a token cut by
// the end is reported with 0 bytes read.
#ifndef I18N_CJK_JA_I18N_YOMIRA_DICTIONARY_SYSTEM_CODEC_INTERFACE_H_
#define I18N_CJK_JA_I18N_YOMIRA_DICTIONARY_SYSTEM_CODEC_INTERFACE_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "absl/strings/string_view.h"
#include "i18n/cjk/ja/i18n_yomira/dictionary/system/text_codec.h"
#include "i18n/cjk/ja/i18n_yomira/dictionary/system/token.h"

namespace i18n_yomira {
namespace dictionary {

class SystemDictionaryCodecInterface {
 public:
  virtual ~SystemDictionaryCodecInterface() = default;

  // Container section names of the key trie, the value trie, the token
  // array and the frequent-POS table.
  virtual std::string GetSectionNameForKey() const = 0;
  virtual std::string GetSectionNameForValue() const = 0;
  virtual std::string GetSectionNameForTokens() const = 0;
  virtual std::string GetSectionNameForPos() const = 0;

  // Each appends to `dst`.
  virtual void EncodeValue(absl::string_view src, std::string* dst) const = 0;
  virtual void DecodeValue(absl::string_view src, std::string* dst) const = 0;
  virtual void EncodeKey(absl::string_view src, std::string* dst) const = 0;
  virtual void DecodeKey(absl::string_view src, std::string* dst) const = 0;
  virtual size_t GetEncodedKeyLength(absl::string_view src) const = 0;
  virtual size_t GetDecodedKeyLength(absl::string_view src) const = 0;
  // Keys are encoded code point by code point, so that a walk down the key
  // trie encodes no further than it goes: the code EncodeKey gives the
  // first code point of `src`. Returns the bytes of `src` taken, 0 when
  // `src` is empty or starts with a byte sequence that is not UTF-8.
  virtual size_t EncodeFirstKeyCodePoint(absl::string_view src,
                                         CodePointCode* code) const = 0;

  // Replaces `output` with the tokens' stream. A token outside the
  // encoding's limits fails with its message; `output` is then empty.
  virtual absl::Status EncodeTokens(const std::vector<TokenInfo>& tokens,
                                    std::string* output) const = 0;
  // Appends one TokenInfo per token of the key's stream at `ptr`, each
  // with a new zeroed Token that the caller owns (and deletes), up to the
  // last token or the first one cut by `end`.
  virtual void DecodeTokens(const uint8_t* ptr, const uint8_t* end,
                            std::vector<TokenInfo>* tokens) const = 0;
  // Decodes one token into `token_info` and its Token; true when more
  // tokens of the key follow. A token cut by `end` gives *read_bytes 0
  // and false.
  virtual bool DecodeToken(const uint8_t* ptr, const uint8_t* end,
                           TokenInfo* token_info, int* read_bytes) const = 0;
  // Skips one token, giving its value-trie id (-1 when it has none).
  virtual bool ReadTokenForReverseLookup(const uint8_t* ptr,
                                         const uint8_t* end, int* value_id,
                                         int* read_bytes) const = 0;
  virtual uint8_t GetTokensTerminationFlag() const = 0;
};

}  // namespace dictionary
}  // namespace i18n_yomira

#endif  // I18N_CJK_JA_I18N_YOMIRA_DICTIONARY_SYSTEM_CODEC_INTERFACE_H_
