// The section table of one opened dictionary container, read from the
// caller's image or from a file mapped read-only. Sections point into the
// image or the mapping, which must outlive the table.
#ifndef I18N_CJK_JA_I18N_YOMIRA_DICTIONARY_FILE_DICTIONARY_FILE_H_
#define I18N_CJK_JA_I18N_YOMIRA_DICTIONARY_FILE_DICTIONARY_FILE_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "i18n/cjk/ja/i18n_yomira/dictionary/file/codec_interface.h"

namespace i18n_yomira {

class Mmap;

namespace dictionary {

class DictionaryFile {
 public:
  // `file_codec` is not owned and must outlive this.
  explicit DictionaryFile(const DictionaryFileCodecInterface* file_codec);
  DictionaryFile(const DictionaryFile&) = delete;
  DictionaryFile& operator=(const DictionaryFile&) = delete;
  ~DictionaryFile();

  // Maps `path` read-only (replacing any earlier mapping) and reads its
  // sections.
  bool OpenFromFile(const std::string& path);
  bool OpenFromImage(const char* image, int32_t size);

  // The data of the first section stored under GetSectionName(name), its
  // length through `size`; null (`size` untouched) when there is none.
  const char* GetSection(const std::string& name, int32_t* size) const;

  const std::vector<DictionaryFileSection>& sections() const {
    return sections_;
  }

 private:
  const DictionaryFileCodecInterface* file_codec_;
  std::unique_ptr<Mmap> mapping_;
  std::vector<DictionaryFileSection> sections_;
};

}  // namespace dictionary
}  // namespace i18n_yomira

#endif  // I18N_CJK_JA_I18N_YOMIRA_DICTIONARY_FILE_DICTIONARY_FILE_H_
