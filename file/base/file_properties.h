// The messages of package file that describe files: encryption options, file
// properties and the recursive-operation payloads, with a _Parse form of the
// encryption-access enumeration that takes views and C strings.
#ifndef FILE_BASE_FILE_PROPERTIES_H_
#define FILE_BASE_FILE_PROPERTIES_H_

#include "file/base/file_properties.pb.h"  // IWYU pragma: export
#include "tech/file/enums.h"               // IWYU pragma: export

namespace file {

LW_ENUM_PARSE_FROM_VIEW(EncryptionOptions_EncryptionAccess)

}  // namespace file

#endif  // FILE_BASE_FILE_PROPERTIES_H_
