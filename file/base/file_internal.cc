#include "file/base/file_internal.h"

#include <cstring>

#include "absl/log/log.h"
#include "absl/status/status.h"
#include "absl/strings/string_view.h"
#include "credential_schemas/slimseal.pb.h"
#include "file/base/file.h"
#include "file/base/filefactory.h"
#include "file/base/operation.h"
#include "util/task/status.h"

File* File::Open(absl::string_view path, const char* mode) {
  File* file = nullptr;
  const absl::Status status = file::Open(path, mode, &file, file::Defaults());
  if (!status.ok()) {
    LOG(WARNING) << "file::Open() on " << path << " with mode " << mode
                 << " failed with status: " << util::StatusToString(status);
    return nullptr;
  }
  return file;
}

namespace slimseal {

bool IsEqual(const SlimSeal& a, const SlimSeal& b) {
  if (a.text_2() != b.text_2()) return false;
  if (a.bytes_1_size() != b.bytes_1_size()) return false;
  for (int i = 0; i < a.bytes_1_size(); ++i) {
    if (a.bytes_1(i) != b.bytes_1(i)) return false;
  }
  return true;
}

}  // namespace slimseal

namespace stats_census {

CID::~CID() {
  if (we_own_data >= 0) delete[] data;
  we_own_data = -1;
}

void CID::CopyFrom(const CID& other) {
  if (&other == this) return;
  if (other.total_length <= 0) {
    if (we_own_data >= 0) delete[] data;
    data = nullptr;
    we_own_data = -1;
    isolation_offset = 0;
    service_offset = 0;
    total_length = 0;
    return;
  }
  // A borrowed buffer (negative) is never written into.
  if (we_own_data < other.total_length) {
    if (we_own_data >= 0) delete[] data;
    data = new char[other.total_length];
    we_own_data = other.total_length;
  }
  std::memcpy(data, other.data, other.total_length);
  total_length = other.total_length;
  isolation_offset = other.isolation_offset;
  service_offset = other.service_offset;
}

}  // namespace stats_census
