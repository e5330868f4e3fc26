#include "i18n/cjk/ja/i18n_yomira/dictionary/file/dictionary_file.h"

#include <limits>

#include "absl/log/log.h"
#include "i18n/cjk/ja/i18n_yomira/base/mmap.h"

namespace i18n_yomira {
namespace dictionary {

DictionaryFile::DictionaryFile(const DictionaryFileCodecInterface* file_codec)
    : file_codec_(file_codec) {}

DictionaryFile::~DictionaryFile() = default;

bool DictionaryFile::OpenFromFile(const std::string& path) {
  mapping_ = std::make_unique<Mmap>();
  sections_.clear();
  if (!mapping_->Open(path, "r")) {
    LOG(ERROR) << "Check failed: mapping_->Open(file.c_str())";
    return false;
  }
  if (mapping_->size() >
      static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    LOG(ERROR) << "dictionary file " << path << " is too large";
    return false;
  }
  return file_codec_->ReadSections(mapping_->begin(),
                                   static_cast<int32_t>(mapping_->size()),
                                   &sections_);
}

bool DictionaryFile::OpenFromImage(const char* image, int32_t size) {
  sections_.clear();
  return file_codec_->ReadSections(image, size, &sections_);
}

const char* DictionaryFile::GetSection(const std::string& name,
                                       int32_t* size) const {
  const std::string stored_name = file_codec_->GetSectionName(name);
  for (const DictionaryFileSection& section : sections_) {
    if (section.name == stored_name) {
      *size = section.len;
      return section.ptr;
    }
  }
  return nullptr;
}

}  // namespace dictionary
}  // namespace i18n_yomira
