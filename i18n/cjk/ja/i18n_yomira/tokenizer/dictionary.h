// The word dictionary of the Japanese tokenizer: a dictionary container
// with a key trie, a value trie, one token record per key and a
// frequent-POS table, read in place through a codec. Lookups report each
// key found and its tokens, decoded lazily, to a caller's callback.
#ifndef I18N_CJK_JA_I18N_YOMIRA_TOKENIZER_DICTIONARY_H_
#define I18N_CJK_JA_I18N_YOMIRA_TOKENIZER_DICTIONARY_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "absl/strings/string_view.h"
#include "i18n/cjk/ja/i18n_yomira/dictionary/system/token.h"
#include "i18n/cjk/ja/i18n_yomira/storage/louds/bit_vector_based_array.h"
#include "i18n/cjk/ja/i18n_yomira/storage/louds/louds_trie.h"
#include "i18n/cjk/ja/i18n_yomira/tokenizer/dictionary_file_codec.h"

namespace i18n_yomira {
namespace dictionary {
class DictionaryFile;
class SystemDictionaryCodecInterface;
}  // namespace dictionary

namespace tokenizer {

class Dictionary {
 public:
  class Callback {
   public:
    enum ResultType {
      TRAVERSE_STOP = 0,      // end the whole lookup
      TRAVERSE_SKIP_KEY = 1,  // skip the rest of this key
      TRAVERSE_CONTINUE = 2,
    };
    virtual ~Callback() = default;
    virtual ResultType OnKey(absl::string_view key) = 0;
    virtual ResultType OnToken(absl::string_view key,
                               const dictionary::Token& token) = 0;
  };

  Dictionary();
  Dictionary(const Dictionary&) = delete;
  Dictionary& operator=(const Dictionary&) = delete;
  ~Dictionary();

  // Opens the dictionary over `size` bytes of `image`, which must outlive
  // it, as must `codec`. Logs why and returns false on failure.
  bool Init(const dictionary::SystemDictionaryCodecInterface* codec,
            const char* image, int32_t size);

  // Every key that is a prefix of `key`, shortest first, each followed by
  // its tokens.
  void LookupPrefix(absl::string_view key, Callback* callback) const;
  // The key equal to `key`, if any, and its tokens.
  void LookupExact(absl::string_view key, Callback* callback) const;

 private:
  // Delivers the tokens of key id `key_id` for `key`; false when the
  // callback asked to stop the whole lookup.
  bool DeliverTokens(int32_t key_id, absl::string_view key,
                     Callback* callback) const;

  storage::louds::LoudsTrie key_trie_;
  storage::louds::LoudsTrie value_trie_;
  storage::louds::BitVectorBasedArray token_array_;
  const uint32_t* frequent_pos_ = nullptr;  // little-endian (lid << 16) | rid
  size_t frequent_pos_size_ = 0;
  const dictionary::SystemDictionaryCodecInterface* codec_ = nullptr;
  DictionaryFileCodec file_codec_;
  std::unique_ptr<dictionary::DictionaryFile> dictionary_file_;
};

// Decodes the tokens of one key's record. Tokens whose value id lies
// outside the value trie or whose frequent-POS index lies outside the
// table are skipped; a token cut by the end of the record ends the key.
class TokenDecodeIterator {
 public:
  TokenDecodeIterator(const dictionary::SystemDictionaryCodecInterface* codec,
                      const storage::louds::LoudsTrie* value_trie,
                      const uint32_t* frequent_pos, size_t frequent_pos_size,
                      absl::string_view key, const uint8_t* ptr,
                      const uint8_t* end);
  TokenDecodeIterator(const TokenDecodeIterator&) = delete;
  TokenDecodeIterator& operator=(const TokenDecodeIterator&) = delete;

  const dictionary::Token& Get() const { return token_; }
  bool Done() const { return state_ == kDone; }
  void Next();

 private:
  enum State { kHasNext = 0, kLast = 1, kDone = 2 };
  void NextInternal();
  // Decodes the token at ptr_; false when it is cut or out of range.
  bool DecodeOne();

  const dictionary::SystemDictionaryCodecInterface* codec_;
  const storage::louds::LoudsTrie* value_trie_;
  const uint32_t* frequent_pos_;
  size_t frequent_pos_size_;
  absl::string_view key_;
  std::string key_katakana_;
  int32_t state_ = kHasNext;
  const uint8_t* ptr_;
  const uint8_t* end_;
  int32_t value_trie_size_;
  dictionary::TokenInfo token_info_;
  dictionary::Token token_;
};

}  // namespace tokenizer
}  // namespace i18n_yomira

#endif  // I18N_CJK_JA_I18N_YOMIRA_TOKENIZER_DICTIONARY_H_
