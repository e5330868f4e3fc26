// The legacy bundle of wishes for opening or creating a file. Every field
// at its default means "not given"; the pointers are borrowed and must
// outlive every use of the record. The mode travels beside it.
#ifndef FILE_BASE_FILEOPENOPTIONS_H_
#define FILE_BASE_FILEOPENOPTIONS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "absl/strings/string_view.h"
#include "file/base/filestat.h"

namespace google {
namespace protobuf {
class Any;
}  // namespace protobuf
}  // namespace google

namespace tech {
namespace file {
enum AccessPattern : int;
enum CachePolicy : int;
class EncryptionKey;
}  // namespace file
}  // namespace tech

namespace file {

class EncryptionOptions;
class FileProperties;
class Operation;

// Carried unchanged into the open options; 0 means not given.
using AccessPattern = tech::file::AccessPattern;
using CachePolicy = tech::file::CachePolicy;

}  // namespace file

struct FileOpenOptions {
  void set_group(absl::string_view value) { group = std::string(value); }
  void set_encryption_options(const file::EncryptionOptions* value) {
    encryption_options = value;
  }
  void set_operation(file::Operation* value) { operation = value; }
  void set_properties(file::FileProperties* value) { properties = value; }
  void set_permissions(uint16_t value) { permissions = value; }
  void set_attributes(Attr_t value) { attributes = value; }
  void set_access_pattern(file::AccessPattern value) { access_pattern = value; }
  void set_cache_policy(file::CachePolicy value) { cache_policy = value; }

  std::string group;  // of a created file
  const file::EncryptionOptions* encryption_options = nullptr;
  FileStatIdentifier version = file::kInvalidFileStatIdentifier;
  std::string encoding;
  // The options are built from it first; the legacy create path stores its
  // failures in it.
  file::Operation* operation = nullptr;
  file::FileProperties* properties = nullptr;
  const tech::file::EncryptionKey* client_managed_master_key = nullptr;
  const std::vector<google::protobuf::Any>* extended_options = nullptr;
  uint16_t permissions = 0xFFFF;   // 0 is a valid permission set
  Attr_t attributes = 0x7FFFFFFF;  // 0 asks for no attribute at all
  file::AccessPattern access_pattern = static_cast<file::AccessPattern>(0);
  file::CachePolicy cache_policy = static_cast<file::CachePolicy>(0);
  bool flag_4 = false;
  bool flag_7 = false;
  bool exclusive = false;  // the open must not find an existing file
  bool flag_3 = false;
  bool already_encrypted = false;
};

#endif  // FILE_BASE_FILEOPENOPTIONS_H_
