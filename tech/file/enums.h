// The enumerations of package tech.file, with _Parse forms that take
// absl::string_view and C strings beside the generated std::string form.
// Each is an exact, case-sensitive name match that leaves the output
// untouched on failure.
#ifndef TECH_FILE_ENUMS_H_
#define TECH_FILE_ENUMS_H_

#include <string>

#include "absl/strings/string_view.h"
#include "tech/file/blob_stat.pb.h"      // IWYU pragma: export
#include "tech/file/encryption.pb.h"     // IWYU pragma: export
#include "tech/file/fs_statistics.pb.h"  // IWYU pragma: export
#include "tech/file/options.pb.h"        // IWYU pragma: export
#include "tech/file/stat.pb.h"           // IWYU pragma: export
#include "tech/file/stat_options.pb.h"   // IWYU pragma: export

// Declares Enum_Parse(absl::string_view, Enum*) and
// Enum_Parse(const char*, Enum*) in the enumeration's namespace; the C string
// form keeps literals from being ambiguous between the other two.
#define LW_ENUM_PARSE_FROM_VIEW(Enum)                                \
  inline bool Enum##_Parse(absl::string_view name, Enum* value) {   \
    return Enum##_Parse(std::string(name), value);                  \
  }                                                                  \
  inline bool Enum##_Parse(const char* name, Enum* value) {         \
    return Enum##_Parse(std::string(name), value);                  \
  }

namespace tech {
namespace file {

LW_ENUM_PARSE_FROM_VIEW(FileType)
LW_ENUM_PARSE_FROM_VIEW(StatMask)
LW_ENUM_PARSE_FROM_VIEW(Integrity)
LW_ENUM_PARSE_FROM_VIEW(EncryptionMode)
LW_ENUM_PARSE_FROM_VIEW(WrappedKeyType)
LW_ENUM_PARSE_FROM_VIEW(MetadataBucket_Priority)
LW_ENUM_PARSE_FROM_VIEW(DiskTimeBucket_Priority)
LW_ENUM_PARSE_FROM_VIEW(BlobV2ObjectStat_ObjectState)
LW_ENUM_PARSE_FROM_VIEW(AccessPattern)
LW_ENUM_PARSE_FROM_VIEW(CachePolicy)
LW_ENUM_PARSE_FROM_VIEW(EncryptionAccess)
LW_ENUM_PARSE_FROM_VIEW(CloseOptions_Mutability)
LW_ENUM_PARSE_FROM_VIEW(FlushOptions_FlushType)

}  // namespace file
}  // namespace tech

#endif  // TECH_FILE_ENUMS_H_
