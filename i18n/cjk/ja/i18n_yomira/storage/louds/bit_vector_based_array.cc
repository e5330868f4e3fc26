#include "i18n/cjk/ja/i18n_yomira/storage/louds/bit_vector_based_array.h"

#include <limits>

#include "absl/base/internal/endian.h"
#include "absl/log/log.h"

namespace i18n_yomira {
namespace storage {
namespace louds {
namespace {

constexpr size_t kHeaderSize = 16;
constexpr size_t kSelect0Samples = 1024;

int32_t ReadInt32(const char* p) {
  return static_cast<int32_t>(absl::little_endian::Load32(p));
}

}  // namespace

bool BitVectorBasedArray::Open(const char* image, size_t size) {
  Close();
  if (size < kHeaderSize) {
    LOG(ERROR) << "record array image of " << size
               << " bytes is shorter than its header";
    return false;
  }
  const int32_t index_length = ReadInt32(image);
  if (ReadInt32(image + 12) != 0) {
    LOG(ERROR) << "Check failed: ReadInt32(image + 12) == 0";
    return false;
  }
  if (index_length < 0 ||
      kHeaderSize + static_cast<uint64_t>(index_length) > size) {
    LOG(ERROR) << "record array bit string of " << index_length
               << " bytes does not fit in its image of " << size << " bytes";
    return false;
  }
  if (!index_.Init(image + kHeaderSize, index_length, kSelect0Samples, 0)) {
    return false;
  }
  base_length_ = ReadInt32(image + 4);
  step_length_ = ReadInt32(image + 8);
  data_ = image + kHeaderSize + index_length;
  data_size_ = size - kHeaderSize - index_length;
  return true;
}

void BitVectorBasedArray::Close() {
  index_.Reset();
  base_length_ = 0;
  step_length_ = 0;
  data_ = nullptr;
  data_size_ = 0;
}

const char* BitVectorBasedArray::Get(size_t i, size_t* length) const {
  *length = 0;
  if (i >= static_cast<size_t>(std::numeric_limits<int32_t>::max())) {
    return nullptr;
  }
  const int32_t opening = index_.Select0(static_cast<int32_t>(i) + 1);
  if (opening < 0) return nullptr;
  const int32_t ones = index_.Rank1(opening);
  const int32_t steps = index_.OnesFrom(opening + 1);
  // The offset is computed in 64 bits and kept to 32, as the format says;
  // the record must then lie inside the image.
  const int32_t offset = static_cast<int32_t>(
      static_cast<int64_t>(i) * base_length_ + ones * step_length_);
  const int64_t record_length = base_length_ + steps * step_length_;
  if (offset < 0 || record_length < 0 ||
      static_cast<uint64_t>(offset) + record_length > data_size_) {
    return nullptr;
  }
  *length = static_cast<size_t>(record_length);
  return data_ + offset;
}

}  // namespace louds
}  // namespace storage
}  // namespace i18n_yomira
