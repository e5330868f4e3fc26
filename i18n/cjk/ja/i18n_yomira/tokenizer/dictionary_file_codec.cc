#include "i18n/cjk/ja/i18n_yomira/tokenizer/dictionary_file_codec.h"

#include <cstring>
#include <ostream>

#include "absl/log/log.h"
#include "i18n/cjk/ja/i18n_yomira/base/util.h"
#include "i18n/cjk/ja/i18n_yomira/dictionary/file/codec_util.h"

namespace i18n_yomira {
namespace tokenizer {

using dictionary::DictionaryFileSection;
using dictionary::filecodec_util::ReadInt;
using dictionary::filecodec_util::Rup4;
using dictionary::filecodec_util::WriteInt;

DictionaryFileCodec::DictionaryFileCodec() : filemagic_(20110701) {}

DictionaryFileCodec::~DictionaryFileCodec() = default;

void DictionaryFileCodec::WriteSections(
    const std::vector<DictionaryFileSection>& sections,
    std::ostream* stream) const {
  WriteHeader(stream);
  for (const DictionaryFileSection& section : sections) {
    WriteSection(section, stream);
  }
  WriteInt(0, stream);
}

void DictionaryFileCodec::WriteHeader(std::ostream* stream) const {
  WriteInt(filemagic_, stream);
}

void DictionaryFileCodec::WriteSection(const DictionaryFileSection& section,
                                       std::ostream* stream) const {
  const std::string name = GetSectionName(section.name);
  VLOG(1) << "section=" << name << " length=" << section.len;
  WriteInt(section.len, stream);
  const int32_t name_size = static_cast<int32_t>(name.size()) + 1;
  stream->write(name.c_str(), name_size);
  Pad4(name_size, stream);
  stream->write(section.ptr, section.len);
  Pad4(section.len, stream);
}

void DictionaryFileCodec::Pad4(int32_t n, std::ostream* stream) const {
  for (; n % 4 != 0; ++n) stream->put(static_cast<char>(Util::Random(255)));
}

bool DictionaryFileCodec::ReadSections(
    const char* image, int32_t size,
    std::vector<DictionaryFileSection>* sections) const {
  if (size < 4 || ReadInt(image) != filemagic_) {
    LOG(ERROR) << "invalid dictionary file magic (recompile dictionary?)";
    return false;
  }
  int64_t pos = 4;
  for (;;) {
    if (pos + 4 > size) {
      LOG(ERROR) << "dictionary file ends without its terminator";
      return false;
    }
    const int32_t length = ReadInt(image + pos);
    if (length == 0) return true;
    if (length < 0) {
      LOG(ERROR) << "dictionary file section of negative length " << length;
      return false;
    }
    pos += 4;
    const char* name = image + pos;
    const void* name_end = std::memchr(name, '\0', size - pos);
    if (name_end == nullptr) {
      LOG(ERROR) << "dictionary file section name runs past the end";
      return false;
    }
    const int32_t name_size =
        static_cast<int32_t>(static_cast<const char*>(name_end) - name) + 1;
    const int64_t data = pos + name_size + Rup4(name_size);
    VLOG(1) << "section=" << absl::string_view(name, name_size - 1)
            << " length=" << length;
    if (data + length > size) {
      LOG(ERROR) << "dictionary file section \""
                 << absl::string_view(name, name_size - 1) << "\" of "
                 << length << " bytes runs past the end";
      return false;
    }
    sections->push_back(DictionaryFileSection{
        image + data, length, std::string(name, name_size - 1)});
    pos = data + length + Rup4(length);
  }
}

std::string DictionaryFileCodec::GetSectionName(const std::string& name) const {
  return name;
}

}  // namespace tokenizer
}  // namespace i18n_yomira
