// A token encoding for scripts whose letters lie in one 128-code-point block
// of Unicode (the Indic scripts, Korean compatibility jamo, Bopomofo): each
// block character becomes one byte of 0x80 to 0xFF, ASCII stands for itself,
// and a few characters outside the block (joiners, tone marks) take fixed
// bytes below 0x80. With separators, the characters of one token are joined
// by the separator byte (TAB), so that a key of several tokens can be split
// again.
//
// Registered as "UnicodeBlockEncoding". Stored form (24 bytes): the language
// (int32), the separator byte and the use-separator byte, each padded to 8.
#ifndef I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_UNICODE_BLOCK_ENCODING_H_
#define I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_UNICODE_BLOCK_ENCODING_H_

#include <cstdint>
#include <string>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "absl/strings/string_view.h"
#include "i18n/input/engine/hmm/internal/storage/token_encoding_interface.h"

namespace i18n_input {
namespace engine {
namespace hmm {

class UnicodeBlockEncoding : public TokenEncodingInterface {
 public:
  UnicodeBlockEncoding();
  explicit UnicodeBlockEncoding(bool use_separator);
  ~UnicodeBlockEncoding() override;

  bool SetLanguage(int language) override;
  bool Encode(absl::string_view text, std::string* encoded) const override;
  // Separator bytes are dropped whether or not separators are in use.
  bool Decode(absl::string_view encoded, std::string* text) const override;
  // Needs separators; fails on a separator at either end or doubled.
  bool DecodeToTokens(absl::string_view encoded,
                      std::vector<std::string>* tokens) const override;
  std::string GetClassName() const override;
  uint64_t Load(const MemoryChunk& chunk) override;
  bool Persist(StoragePersisterInterface* persister) const override;
  uint64_t GetSerializedSizeInBytes() const override;

  void ClearIndividualUnicodeEncoding();
  // Encodes `code_point` as `code`, which must be below 0x80; that byte in a
  // text then no longer stands for itself. Other codes are refused.
  void AddIndividualUnicodeEncoding(int code_point, char code);

 private:
  // Appends the text that the byte stands for.
  void AppendDecodedByte(uint8_t byte, std::string* text) const;

  int32_t language_;
  // The code point of byte 0x00; 0 while no language is set.
  int32_t block_base_ = 0;
  char separator_ = '\t';
  bool use_separator_;
  absl::flat_hash_map<int32_t, char> individual_codes_;
  // Per byte below 0x80, the UTF-8 text of its individual character; empty
  // when the byte stands for itself.
  std::vector<std::string> individual_strings_;
};

}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input

#endif  // I18N_INPUT_ENGINE_HMM_INTERNAL_STORAGE_UNICODE_BLOCK_ENCODING_H_
