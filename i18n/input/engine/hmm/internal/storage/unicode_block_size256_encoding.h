// A token encoding for a script of a whole 256-code-point block (Urdu, in
// the Arabic block): each character becomes one byte, its offset in the
// block, or itself when it is ASCII. The bytes come in groups of up to eight
// behind an indicator byte whose bit i (least significant first) says that
// character i of the group is ASCII; every token ends with the terminator
// (0xFF) flagged as ASCII, so encoded tokens can be concatenated.
//
//   "a"  ->  03 61 FF
//
// Registered as "UnicodeBlock256Encoding". Stored form (16 bytes): the
// language (int32) and the terminator byte, each padded to 8.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_UNICODE_BLOCK_SIZE256_ENCODING_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_UNICODE_BLOCK_SIZE256_ENCODING_H_

#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/internal/storage/token_encoding_interface.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class UnicodeBlock256Encoding : public TokenEncodingInterface {
 public:
  UnicodeBlock256Encoding();
  ~UnicodeBlock256Encoding() override;

  // Only URDU is supported.
  bool SetLanguage(int language) override;
  // Fails for an empty text; a character outside the block is logged as
  // "Unicode is out of range: ".
  bool Encode(absl::string_view text, std::string* encoded) const override;
  // Concatenated tokens decode into the concatenation of their texts. A
  // byte of 0x80 and above flagged as ASCII, other than the terminator,
  // fails with "Wrong encoding string: ".
  bool Decode(absl::string_view encoded, std::string* text) const override;
  // One token per terminated token; the last may lack its terminator.
  bool DecodeToTokens(absl::string_view encoded,
                      std::vector<std::string>* tokens) const override;
  std::string GetClassName() const override;
  uint64_t Load(const MemoryChunk& chunk) override;
  bool Persist(StoragePersisterInterface* persister) const override;
  uint64_t GetSerializedSizeInBytes() const override;

  // The indicator byte of up to eight flags: bit i set when flag i is.
  static char BuildASCIIIndicator(const std::vector<bool>& is_asciis);

 private:
  // The walk both decoders share, over at least two bytes: characters go
  // to `text`, or with `tokens` to its last token, and a new token starts
  // after every terminator that two more bytes follow.
  bool DecodeInto(absl::string_view encoded, std::string* text,
                  std::vector<std::string>* tokens) const;

  int32_t language_;
  // The code point of byte 0x00; 0 while no language is set.
  int32_t block_base_ = 0;
  char terminator_ = static_cast<char>(0xFF);
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_UNICODE_BLOCK_SIZE256_ENCODING_H_
