// The dictionary container format. All integers are little-endian int32:
// the magic 20110701, then the sections (length, 0-terminated name, filler
// to a multiple of 4, data, filler to a multiple of 4), then a length of
// 0. Reading stays inside the image: a name without its 0, a negative
// length, a section that runs past the end or a missing terminator fails.
#ifndef I18N_CJK_JA_I18N_YOMIRA_TOKENIZER_DICTIONARY_FILE_CODEC_H_
#define I18N_CJK_JA_I18N_YOMIRA_TOKENIZER_DICTIONARY_FILE_CODEC_H_

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "i18n/cjk/ja/i18n_yomira/dictionary/file/codec_interface.h"

namespace i18n_yomira {
namespace tokenizer {

class DictionaryFileCodec : public dictionary::DictionaryFileCodecInterface {
 public:
  DictionaryFileCodec();
  ~DictionaryFileCodec() override;

  // Filler bytes are pseudo-random (Util::Random(255)).
  void WriteSections(
      const std::vector<dictionary::DictionaryFileSection>& sections,
      std::ostream* stream) const override;
  bool ReadSections(
      const char* image, int32_t size,
      std::vector<dictionary::DictionaryFileSection>* sections) const override;
  // The name unchanged.
  std::string GetSectionName(const std::string& name) const override;

  void WriteHeader(std::ostream* stream) const;
  void WriteSection(const dictionary::DictionaryFileSection& section,
                    std::ostream* stream) const;
  // The filler that follows n bytes.
  void Pad4(int32_t n, std::ostream* stream) const;

 private:
  const int32_t filemagic_;
};

}  // namespace tokenizer
}  // namespace i18n_yomira

#endif  // I18N_CJK_JA_I18N_YOMIRA_TOKENIZER_DICTIONARY_FILE_CODEC_H_
