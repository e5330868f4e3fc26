#include "i18n/cjk/ja/i18n_yomira/tokenizer/embedded_data_set.h"

#include <algorithm>
#include <cstdint>

#include "absl/base/internal/endian.h"
#include "absl/log/log.h"
#include "i18n/cjk/ja/i18n_yomira/dictionary/file/codec_util.h"

namespace i18n_yomira {
namespace tokenizer {
namespace {

constexpr uint16_t kEnd = 0xFFFF;

// Room for `count` announced entries of at least `entry_bytes` input bytes
// each: a count that the rest of the input cannot hold is not reserved.
size_t Capacity(uint32_t count, absl::string_view input, size_t entry_bytes) {
  return std::min<size_t>(count, input.size() / entry_bytes);
}

template <typename T>
ArraySlice<T> SliceOf(const std::vector<T>& v) {
  return v.empty() ? ArraySlice<T>() : ArraySlice<T>(v.data(), v.size());
}

bool ReadBytes(absl::string_view* input, size_t n, absl::string_view* output) {
  if (input->size() < n) {
    LOG(ERROR) << "Cannot read " << n << " bytes from source of length "
               << input->size();
    return false;
  }
  *output = input->substr(0, n);
  input->remove_prefix(n);
  return true;
}

// One big-endian integer of type T, named `type_name` in the log.
template <typename T>
bool ReadInteger(absl::string_view* input, const char* type_name,
                 T (*deserialize)(const char*), T* output) {
  if (input->size() < sizeof(T)) {
    LOG(ERROR) << sizeof(T) << " bytes are expected for " << type_name
               << ". Actual = " << input->size() << " bytes";
    return false;
  }
  *output = deserialize(input->data());
  input->remove_prefix(sizeof(T));
  return true;
}

// A char array whose bytes start at a multiple of 4.
bool ReadAlignedCharArray(absl::string_view* input, ArraySlice<char>* output) {
  if (!ReadCharArray(input, output)) {
    LOG(ERROR) << "Failed to read array of char";
    return false;
  }
  if (reinterpret_cast<uintptr_t>(output->data()) % 4 != 0) {
    LOG(ERROR) << "Array is not aligned at 4 byte boundary";
    return false;
  }
  return true;
}

// A uint32 count and that many (key, value) entries.
template <typename Entry, typename ReadKey, typename ReadValue>
bool ReadMap(absl::string_view* input, size_t min_entry_bytes,
             ReadKey read_key, ReadValue read_value,
             std::vector<Entry>* output) {
  output->clear();
  uint32_t count;
  if (!ReadUint32(input, &count)) {
    LOG(ERROR) << "Failed to read the size of a map";
    return false;
  }
  output->reserve(Capacity(count, *input, min_entry_bytes));
  for (uint32_t i = 0; i < count; ++i) {
    Entry entry;
    if (!read_key(input, &entry.key)) {
      LOG(ERROR) << "Failed to read the " << i << "-th key";
      return false;
    }
    if (!read_value(input, &entry.value)) {
      LOG(ERROR) << "Failed to read the " << i << "-th value";
      return false;
    }
    output->push_back(entry);
  }
  return true;
}

bool ReadRuleIds(absl::string_view* input, std::vector<uint16_t>* rule_ids) {
  uint32_t count;
  if (!ReadUint32(input, &count)) {
    LOG(ERROR) << "Failed to read rule ID table size";
    return false;
  }
  rule_ids->clear();
  rule_ids->reserve(Capacity(count, *input, 2) + 1);
  for (uint32_t i = 0; i < count; ++i) {
    uint16_t id;
    if (!ReadUint16(input, &id)) {
      LOG(ERROR) << "Failed to read rule ID (" << i << "/" << count << ")";
      return false;
    }
    rule_ids->push_back(id);
  }
  rule_ids->push_back(kEnd);
  return true;
}

bool ReadRangeBound(absl::string_view* input, const char* which, uint32_t i,
                    uint32_t count, uint16_t* bound) {
  if (!ReadUint16(input, bound)) {
    LOG(ERROR) << "Failed to read " << which << " bound (" << i << "/"
               << count << ")";
    return false;
  }
  // 0xFFFF ends a list in memory; as a bound it would split the table.
  if (*bound == kEnd) {
    LOG(ERROR) << "The " << which << " bound (" << i << "/" << count
               << ") is 0xFFFF, which marks list ends";
    return false;
  }
  return true;
}

bool ReadPosRanges(absl::string_view* input, AllocatedDataSet* allocated) {
  uint32_t lists;
  if (!ReadUint32(input, &lists)) {
    LOG(ERROR) << "Failed to read POSMatcher::Range table size";
    return false;
  }
  std::vector<POSMatcher::Range>& ranges = allocated->pos_ranges;
  ranges.clear();
  for (uint32_t list = 0; list < lists; ++list) {
    uint32_t count;
    if (!ReadUint32(input, &count)) {
      LOG(ERROR) << "Failed to read POSMatcher::Range table (" << list << "/"
                 << lists << ")";
      return false;
    }
    for (uint32_t i = 0; i < count; ++i) {
      POSMatcher::Range range;
      if (!ReadRangeBound(input, "lower", i, count, &range.lower) ||
          !ReadRangeBound(input, "upper", i, count, &range.upper)) {
        return false;
      }
      ranges.push_back(range);
    }
    ranges.push_back({kEnd, kEnd});
  }
  // Every list read took 4 bytes of input, so `lists` is believable now.
  std::vector<const POSMatcher::Range*>& starts = allocated->pos_range_lists;
  starts.clear();
  starts.reserve(lists + 1);
  const POSMatcher::Range* range = ranges.data();
  for (uint32_t list = 0; list < lists; ++list) {
    starts.push_back(range);
    while (range->lower != kEnd && range->upper != kEnd) ++range;
    ++range;
  }
  starts.push_back(nullptr);
  return true;
}

bool ReadKanjiNumberModel(absl::string_view* input,
                          AllocatedDataSet* allocated) {
  return ReadArrayOfCStrings(input, &allocated->kanji_number_readings) &&
         ReadArrayOfStringPieceAndUint16(
             input, &allocated->kanji_number_large_units) &&
         ReadArrayOfStringPieceAndUint16(
             input, &allocated->kanji_number_small_units) &&
         ReadMapFromUint32ToUint32(input,
                                   &allocated->kanji_number_euphonic_rules) &&
         ReadArrayOfStringPieceAndUint16(input,
                                         &allocated->kanji_number_digits) &&
         ReadArrayOfStringPieceAndUint16(
             input, &allocated->kanji_number_counter_suffixes);
}

}  // namespace

uint16_t DeserializeUint16(const char* bytes) {
  return absl::big_endian::Load16(bytes);
}

uint32_t DeserializeUint32(const char* bytes) {
  return absl::big_endian::Load32(bytes);
}

bool ReadUint16(absl::string_view* input, uint16_t* output) {
  return ReadInteger(input, "uint16", DeserializeUint16, output);
}

bool ReadUint32(absl::string_view* input, uint32_t* output) {
  return ReadInteger(input, "uint32", DeserializeUint32, output);
}

bool ReadStringPiece(absl::string_view* input, absl::string_view* output) {
  if (input->empty()) {
    LOG(ERROR) << "At least 1 byte is expected for absl::string_view. "
                  "Actual = empty";
    return false;
  }
  const size_t end = input->find('\0');
  if (end == absl::string_view::npos) {
    LOG(ERROR) << "A string of " << input->size()
               << " bytes lacks its terminating 0 byte";
    return false;
  }
  *output = input->substr(0, end);
  input->remove_prefix(end + 1);
  return true;
}

bool ReadCharArray(absl::string_view* input, ArraySlice<char>* output) {
  uint32_t size;
  if (!ReadUint32(input, &size)) {
    LOG(ERROR) << "Failed to read the size of an array";
    return false;
  }
  absl::string_view bytes;
  if (!ReadBytes(input, size, &bytes)) {
    LOG(ERROR) << "Failed to read an array of char of size " << size;
    return false;
  }
  *output = ArraySlice<char>(bytes.data(), bytes.size());
  return true;
}

bool ReadArrayOfCStrings(absl::string_view* input,
                         std::vector<const char*>* output) {
  output->clear();
  uint32_t count;
  if (!ReadUint32(input, &count)) {
    LOG(ERROR) << "Failed to read the size of an array";
    return false;
  }
  output->reserve(Capacity(count, *input, 1));
  for (uint32_t i = 0; i < count; ++i) {
    absl::string_view s;
    if (!ReadStringPiece(input, &s)) {
      LOG(ERROR) << "Failed to read " << i
                 << "-th C-string of an array of C-strings";
      return false;
    }
    output->push_back(s.data());
  }
  return true;
}

bool ReadArrayOfStringPieceAndUint16(absl::string_view* input,
                                     std::vector<StringAndUint16>* output) {
  return ReadMap(input, 3, ReadStringPiece, ReadUint16, output);
}

bool ReadMapFromStringPieceToStringPiece(
    absl::string_view* input, std::vector<StringAndString>* output) {
  return ReadMap(input, 2, ReadStringPiece, ReadStringPiece, output);
}

bool ReadMapFromUint32ToUint32(absl::string_view* input,
                               std::vector<Uint32AndUint32>* output) {
  return ReadMap(input, 8, ReadUint32, ReadUint32, output);
}

bool DeserializeEmbeddedDataSet(absl::string_view data,
                                AllocatedDataSet* allocated,
                                EmbeddedDataSet* output) {
  absl::string_view input = data;
  if (!ReadAlignedCharArray(&input, &output->dictionary_data)) {
    LOG(ERROR) << "Failed to read the dictionary chunk";
    return false;
  }
  const int32_t padding = dictionary::filecodec_util::Rup4(
      static_cast<int32_t>(output->dictionary_data.size() % 4));
  absl::string_view skipped;
  if (!ReadBytes(&input, padding, &skipped)) {
    LOG(ERROR) << "Failed to skip padding: padding size = " << padding;
    return false;
  }
  if (!ReadAlignedCharArray(&input, &output->connection_data)) {
    LOG(ERROR) << "Failed to read the connection data chunk";
    return false;
  }
  if (!ReadArrayOfCStrings(&input, &allocated->pos_strings)) {
    LOG(ERROR) << "Failed to read the POS string array chunk";
    return false;
  }
  output->pos_strings = SliceOf(allocated->pos_strings);
  if (!ReadRuleIds(&input, &allocated->rule_ids)) return false;
  output->rule_ids = allocated->rule_ids.data();
  if (!ReadPosRanges(&input, allocated)) return false;
  output->pos_ranges = allocated->pos_range_lists.data();
  if (!ReadMapFromStringPieceToStringPiece(
          &input, &allocated->counter_suffix_pronunciation_types)) {
    LOG(ERROR) << "Failed to read counter suffix pronunciation type chunk";
    return false;
  }
  output->counter_suffix_pronunciation_types =
      SliceOf(allocated->counter_suffix_pronunciation_types);
  if (!ReadKanjiNumberModel(&input, allocated)) {
    LOG(ERROR) << "Failed to read Kanji number model chunk";
    return false;
  }
  output->kanji_number_readings = SliceOf(allocated->kanji_number_readings);
  output->kanji_number_large_units =
      SliceOf(allocated->kanji_number_large_units);
  output->kanji_number_small_units =
      SliceOf(allocated->kanji_number_small_units);
  output->kanji_number_euphonic_rules =
      SliceOf(allocated->kanji_number_euphonic_rules);
  output->kanji_number_digits = SliceOf(allocated->kanji_number_digits);
  output->kanji_number_counter_suffixes =
      SliceOf(allocated->kanji_number_counter_suffixes);
  if (!input.empty()) {
    LOG(ERROR) << "Unknown data chunk is present";
    return false;
  }
  return true;
}

}  // namespace tokenizer
}  // namespace i18n_yomira
