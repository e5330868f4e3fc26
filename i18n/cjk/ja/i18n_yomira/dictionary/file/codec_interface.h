// The container of named sections that holds a Japanese dictionary image,
// and the interface of its reader and writer.
#ifndef I18N_CJK_JA_I18N_YOMIRA_DICTIONARY_FILE_CODEC_INTERFACE_H_
#define I18N_CJK_JA_I18N_YOMIRA_DICTIONARY_FILE_CODEC_INTERFACE_H_

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace i18n_yomira {
namespace dictionary {

struct DictionaryFileSection {
  const char* ptr = nullptr;  // first data byte, in the image; not owned
  int32_t len = 0;
  std::string name;
};

class DictionaryFileCodecInterface {
 public:
  // Writes a whole container: the magic, each section, the terminator.
  virtual void WriteSections(const std::vector<DictionaryFileSection>& sections,
                             std::ostream* stream) const = 0;
  // Parses the container of `size` bytes at `image` and appends one entry
  // per section; false (logged) when the image is not a whole container.
  virtual bool ReadSections(const char* image, int32_t size,
                            std::vector<DictionaryFileSection>* sections)
      const = 0;
  // The name under which a section is stored and looked up.
  virtual std::string GetSectionName(const std::string& name) const = 0;
  virtual ~DictionaryFileCodecInterface() = default;
};

}  // namespace dictionary
}  // namespace i18n_yomira

#endif  // I18N_CJK_JA_I18N_YOMIRA_DICTIONARY_FILE_CODEC_INTERFACE_H_
