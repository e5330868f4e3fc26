// The Japanese engine's model blob, split in place into its twelve chunks:
// the dictionary container, the connection-cost image, the part-of-speech
// tables, the counter-suffix pronunciation table and the kanji-number
// model. All integers are big-endian; the blob must start at a 4-byte
// aligned address. Only the small index vectors are allocated (in an
// AllocatedDataSet); everything else points into the blob.
#ifndef I18N_CJK_JA_I18N_YOMIRA_TOKENIZER_EMBEDDED_DATA_SET_H_
#define I18N_CJK_JA_I18N_YOMIRA_TOKENIZER_EMBEDDED_DATA_SET_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "absl/strings/string_view.h"
#include "i18n/cjk/ja/i18n_yomira/tokenizer/pos_matcher.h"

namespace i18n_yomira {
namespace tokenizer {

// A view of `size` elements at `data`; null data when empty.
template <typename T>
class ArraySlice {
 public:
  ArraySlice() = default;
  ArraySlice(const T* data, size_t size) : data_(data), size_(size) {}

  const T* data() const { return data_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  const T& operator[](size_t i) const { return data_[i]; }

 private:
  const T* data_ = nullptr;
  size_t size_ = 0;
};

template <typename K, typename V>
struct KeyAndValue {
  K key;
  V value;
};

using StringAndUint16 = KeyAndValue<absl::string_view, uint16_t>;
using StringAndString = KeyAndValue<absl::string_view, absl::string_view>;
using Uint32AndUint32 = KeyAndValue<uint32_t, uint32_t>;

struct EmbeddedDataSet {
  ArraySlice<char> dictionary_data;
  ArraySlice<char> connection_data;
  // Part-of-speech names by id.
  ArraySlice<const char*> pos_strings;
  // Followed by 0xFFFF.
  const uint16_t* rule_ids = nullptr;
  // Range lists, each ended by {0xFFFF, 0xFFFF}; the array ends with null.
  const POSMatcher::Range* const* pos_ranges = nullptr;
  ArraySlice<StringAndString> counter_suffix_pronunciation_types;
  ArraySlice<const char*> kanji_number_readings;
  ArraySlice<StringAndUint16> kanji_number_large_units;
  ArraySlice<StringAndUint16> kanji_number_small_units;
  ArraySlice<Uint32AndUint32> kanji_number_euphonic_rules;
  ArraySlice<StringAndUint16> kanji_number_digits;
  ArraySlice<StringAndUint16> kanji_number_counter_suffixes;
};

// What the pointers of an EmbeddedDataSet refer to outside the blob.
struct AllocatedDataSet {
  std::vector<const char*> pos_strings;
  std::vector<uint16_t> rule_ids;
  std::vector<POSMatcher::Range> pos_ranges;
  std::vector<const POSMatcher::Range*> pos_range_lists;
  std::vector<StringAndString> counter_suffix_pronunciation_types;
  std::vector<const char*> kanji_number_readings;
  std::vector<StringAndUint16> kanji_number_large_units;
  std::vector<StringAndUint16> kanji_number_small_units;
  std::vector<Uint32AndUint32> kanji_number_euphonic_rules;
  std::vector<StringAndUint16> kanji_number_digits;
  std::vector<StringAndUint16> kanji_number_counter_suffixes;
};

// Reads the twelve chunks of `data`; true only when all were read and no
// byte is left. On false (logged) the outputs are partly filled and must
// not be used. The blob and `allocated` must outlive `output`.
bool DeserializeEmbeddedDataSet(absl::string_view data,
                                AllocatedDataSet* allocated,
                                EmbeddedDataSet* output);

// Chunk readers: each consumes what it reads from the front of `input`,
// and on failure logs why and returns false with `input` partly consumed.
// Vector readers clear their output first.
bool ReadUint16(absl::string_view* input, uint16_t* output);
bool ReadUint32(absl::string_view* input, uint32_t* output);
// A 0-terminated string (the 0 is consumed, not part of `output`).
bool ReadStringPiece(absl::string_view* input, absl::string_view* output);
// A uint32 length and that many bytes.
bool ReadCharArray(absl::string_view* input, ArraySlice<char>* output);
bool ReadArrayOfCStrings(absl::string_view* input,
                         std::vector<const char*>* output);
bool ReadArrayOfStringPieceAndUint16(absl::string_view* input,
                                     std::vector<StringAndUint16>* output);
inline bool ReadMapFromStringPieceToUint16(
    absl::string_view* input, std::vector<StringAndUint16>* output) {
  return ReadArrayOfStringPieceAndUint16(input, output);
}
bool ReadMapFromStringPieceToStringPiece(absl::string_view* input,
                                         std::vector<StringAndString>* output);
bool ReadMapFromUint32ToUint32(absl::string_view* input,
                               std::vector<Uint32AndUint32>* output);

// Big-endian values of the first 2 or 4 bytes, unchecked.
uint16_t DeserializeUint16(const char* bytes);
uint32_t DeserializeUint32(const char* bytes);

}  // namespace tokenizer
}  // namespace i18n_yomira

#endif  // I18N_CJK_JA_I18N_YOMIRA_TOKENIZER_EMBEDDED_DATA_SET_H_
