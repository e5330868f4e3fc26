// An array of variable-length byte records over an image used in place.
// Record i is base_length + k_i * step_length bytes long; the bit string
// holds, for each record, a 0 followed by k_i 1 bits, and the records
// follow it back to back.
//
// Image, little-endian int32 header: bit-string bytes, base_length,
// step_length, a reserved 0; then the bit string and the records.
#ifndef I18N_CJK_JA_I18N_YOMIRA_STORAGE_LOUDS_BIT_VECTOR_BASED_ARRAY_H_
#define I18N_CJK_JA_I18N_YOMIRA_STORAGE_LOUDS_BIT_VECTOR_BASED_ARRAY_H_

#include <cstddef>
#include <cstdint>

#include "i18n/cjk/ja/i18n_yomira/storage/louds/simple_succinct_bit_vector_index.h"

namespace i18n_yomira {
namespace storage {
namespace louds {

class BitVectorBasedArray {
 public:
  BitVectorBasedArray() = default;
  BitVectorBasedArray(const BitVectorBasedArray&) = delete;
  BitVectorBasedArray& operator=(const BitVectorBasedArray&) = delete;

  // Opens the array over `size` bytes of `image`. Fails (logging why) on a
  // header that is not this format's or whose bit string does not fit.
  bool Open(const char* image, size_t size);
  void Close();

  // The start of record i, its length stored through `length`; null (and
  // length 0) when there is no record i or it does not lie wholly inside
  // the image.
  const char* Get(size_t i, size_t* length) const;

 private:
  SimpleSuccinctBitVectorIndex index_;
  int64_t base_length_ = 0;
  int64_t step_length_ = 0;
  const char* data_ = nullptr;
  size_t data_size_ = 0;  // bytes from data_ to the end of the image
};

}  // namespace louds
}  // namespace storage
}  // namespace i18n_yomira

#endif  // I18N_CJK_JA_I18N_YOMIRA_STORAGE_LOUDS_BIT_VECTOR_BASED_ARRAY_H_
