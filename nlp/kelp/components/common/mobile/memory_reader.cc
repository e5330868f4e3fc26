#include "nlp/kelp/components/common/mobile/memory_reader.h"

#include <cstring>

#include "absl/log/log.h"

namespace nlp_kelp {
namespace mobile {

bool LowLevelMemReader::Read(void* destination, uint64_t num_bytes) {
  if (num_bytes > num_available_bytes_) {
    LOG(WARNING) << "Not enough bytes: available " << num_available_bytes_
                 << " < required " << num_bytes;
    return false;
  }
  if (num_bytes > 0) std::memcpy(destination, current_, num_bytes);
  return Skip(num_bytes);
}

bool LowLevelMemReader::Skip(uint64_t num_bytes) {
  if (num_bytes > num_available_bytes_) return false;
  current_ += num_bytes;
  num_available_bytes_ -= num_bytes;
  pos_ += num_bytes;
  return true;
}

bool LowLevelMemReader::ReadString(DataBlobView* view) {
  uint32_t size;
  if (!Read(&size, sizeof(size))) {
    LOG(ERROR) << "Unable to read string size";
    return false;
  }
  if (size > num_available_bytes_) {
    LOG(WARNING) << "Not enough bytes: " << num_available_bytes_
                 << " available < " << size << " required ";
    return false;
  }
  *view = DataBlobView(current_, size);
  return Skip(size);
}

bool LowLevelMemReader::ReadString(std::string* out) {
  DataBlobView view;
  if (!ReadString(&view)) return false;
  out->assign(static_cast<const char*>(view.data()), view.size());
  return true;
}

}  // namespace mobile
}  // namespace nlp_kelp
