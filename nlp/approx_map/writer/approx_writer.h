// Writes approximate-map containers, for tests and build-time programs; the
// library itself only reads them. Builds approximate tables from key/code
// pairs (Bloomier filters through the ordered matching, unary Bloom filters,
// test tables) and appends every block of the format with the filler of a
// padding factor.
//
// Images written with padding factor 1 carry alignment bytes computed from
// their offset in the output string, so the string's first byte must sit
// at an 8-aligned address when the image is read (AlignedImage does that).
#ifndef NLP_APPROX_MAP_WRITER_APPROX_WRITER_H_
#define NLP_APPROX_MAP_WRITER_APPROX_WRITER_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/status/statusor.h"
#include "absl/strings/string_view.h"
#include "absl/types/span.h"
#include "nlp/approx_map/public/approx_array.h"
#include "nlp/approx_map/public/approx_params.pb.h"
#include "nlp/approx_map/public/universal_hash.h"
#include "nlp/approx_map/public/value_table.h"

class RandomBase;

namespace google {
namespace protobuf {
class MessageLite;
}  // namespace protobuf
}  // namespace google

namespace nlp {

// An array as stored: header fields and storage words, written as they are
// (tests change them to make malformed images).
struct ApproxArrayImage {
  int32_t type = ApproxArray::kApproxVarWidthArrayCode;
  uint64_t addresses = 0;
  int32_t width = 0;
  uint64_t cells = 0;
  int32_t cell_width = 64;
  int32_t log_cell_width = 6;
  std::vector<uint64_t> words;
  // Unused bits after the last element, and set bits.
  int32_t padding = 0;
  uint64_t mask = 0;
  uint64_t ones = 0;
};

// Packs elements of `width` bits (1-64; higher bits are dropped) into an
// array of the kind (an ApproxArray type word).
ApproxArrayImage PackApproxArray(int type, int width,
                                 absl::Span<const uint64_t> elements);

// A table as stored. Fields a type does not store are ignored.
struct ApproxTableImage {
  int32_t type = 0;  // an ApproxParams.Implementation value
  int32_t subtype = 0;
  int32_t false_positive_rate = 0;
  int32_t false_negative_rate = 0;
  int32_t misassignment_rate = 0;
  uint64_t num_keys = 0;
  uint64_t max_code = 0;
  // Bloomier filters and unary Bloom filters.
  ApproxArrayImage array;
  std::vector<UniversalHash> hashes;
  // Bloomier filters.
  UniversalHash fingerprint_hash;
  uint64_t fingerprint_mask = 0;
  int32_t max_table_index_bits = 0;  // subtype 4
  // Test tables, in file order.
  std::vector<std::pair<uint64_t, uint64_t>> pairs;
};

// How BuildApproxTable builds a table.
struct ApproxTableOptions {
  // 0 Bloomier filter, 2 unary Bloom filter, 4 test table.
  int32_t type = 0;

  // Bloomier filters: subtype 1-4. Cells are bit_width(max_code) +
  // fingerprint_bits wide (64 at most; 56 for the fast subtypes 2-4), so an
  // unstored key is found with probability (max_code + 1) / 2^width; the
  // header's false_positive_rate holds fingerprint_bits.
  int32_t subtype = 2;
  int32_t fingerprint_bits = 8;
  int32_t max_table_index_bits = 0;
  // The matching's sizes: cells = ratio·(keys + slack), up to max_ratio.
  float ratio = 1.23f;
  float max_ratio = 2.0f;
  int retries = 3;

  // Unary Bloom filters: a key with code v sets the bits of its first
  // hits + step·v hash functions; the array has bits_per_set_bit bits per
  // bit set. A query of a stored key finds its code or a larger one; a
  // bounded query with its code as bound finds exactly its code.
  int32_t hits = 4;
  int32_t step = 1;
  double bits_per_set_bit = 4.0;
};

using KeyCode = std::pair<uint64_t, uint64_t>;

// A table holding every entry (codes up to max_code). Bloomier filters
// refuse repeated keys; the test table keeps them in order.
absl::StatusOr<ApproxTableImage> BuildApproxTable(
    const ApproxTableOptions& options, absl::Span<const KeyCode> entries,
    uint64_t max_code, RandomBase* rnd);

// num_tables tables; entry (key, code) goes to table key & (num_tables - 1),
// the table a map's lookup picks.
absl::StatusOr<std::vector<ApproxTableImage>> BuildApproxTableSet(
    const ApproxTableOptions& options, absl::Span<const KeyCode> entries,
    uint64_t max_code, uint32_t num_tables, RandomBase* rnd);

// Appends the blocks of a container to *out.
class ApproxImageWriter {
 public:
  // padding_factor must be positive.
  ApproxImageWriter(std::string* out, int padding_factor);

  std::string* out() { return out_; }
  int padding_factor() const { return padding_factor_; }

  // Bytes without filler, and the filler after a block of block_bytes.
  void AppendBytes(absl::string_view bytes);
  void AppendFiller(uint64_t block_bytes);
  // Little-endian integers without filler.
  void AppendInt32(int32_t value);
  void AppendUint32(uint32_t value);
  void AppendUint64(uint64_t value);
  // One integer as a block of its own.
  void AppendInt32Block(int32_t value);
  void AppendUint32Block(uint32_t value);
  void AppendUint64Block(uint64_t value);

  // "APPROX00" as a block.
  void AppendFileCode();
  // The parameter block: size, serialized message, filler over both.
  void AppendParams(const google::protobuf::MessageLite& params);
  // The table's stored form as a block; false if it holds no values.
  template <typename T>
  bool AppendValueTable(ValueTable<T>* table) {
    std::string bytes;
    if (!table->Save(&bytes)) return false;
    AppendBytes(bytes);
    AppendFiller(bytes.size());
    return true;
  }
  // Type word, header, alignment bytes (padding factor 1), data, trailer.
  void AppendArray(const ApproxArrayImage& array);
  void AppendHash(const UniversalHash& hash);
  void AppendTable(const ApproxTableImage& table);
  // The table count, then each table with its index. file_order lists the
  // indices in the order written (default 0 … N − 1); it may repeat or
  // leave out indices, to make malformed sets.
  void AppendTableSet(absl::Span<const ApproxTableImage> tables,
                      absl::Span<const uint32_t> file_order = {});

 private:
  std::string* const out_;
  const int padding_factor_;
};

// How the map writers build their tables.
struct ApproxMapOptions {
  // The kind of every table.
  ApproxTableOptions table;
  // Tables per set (a power of two); the low bits of a key pick its table.
  uint32_t num_tables = 1;
  // Seed of the key hash.
  uint64_t seed = 0;
};

// Appends a whole string-keyed map: container prefix, value table, table
// set, seed. The tables were built over VANTRx_Hash64StringWithSeed keys.
bool AppendStringApproxMap(ApproxImageWriter* writer,
                           const ApproxParams& params,
                           ValueTable<int64_t>* values,
                           absl::Span<const ApproxTableImage> tables,
                           uint64_t seed);

// A string-keyed map holding every (text, value) pair, values through an
// explicit value table. Texts must be distinct.
using TextValue = std::pair<std::string, int64_t>;
absl::StatusOr<std::string> WriteStringApproxMap(
    absl::Span<const TextValue> entries, const ApproxMapOptions& options,
    int padding_factor, RandomBase* rnd);

// One table set of a structured map as stored.
struct StructuredSetImage {
  int32_t set_index = 0;  // keys of length set_index + 1
  // A value table's stored form written before the set; empty for none.
  std::string value_table;
  std::vector<ApproxTableImage> tables;
};

// A structured map as stored, written as it is (tests change it to make
// malformed images).
struct StructuredMapImage {
  StructuredParams params;
  int32_t num_value_tables = 1;
  std::vector<StructuredSetImage> sets;
  uint64_t seed = 0;
};

// Appends the container prefix, the counts, every set and the seed.
void AppendStructuredMap(ApproxImageWriter* writer,
                         const StructuredMapImage& image);

struct StructuredMapOptions {
  ApproxMapOptions map;
  int32_t max_key_len = 3;
  int32_t direction = StructuredParams::Forward;
  int32_t constraint = StructuredParams::Affix;
  // One value table for all lengths, else one per set.
  bool shared_value_table = false;
  // When positive: one shared implicit value table of the values 0 to
  // implicit_values - 1, each its own code (every value must be below it).
  uint64_t implicit_values = 0;
};

// A structured map holding every (sequence of 1 to max_key_len ids, value)
// pair; keys are hashed in the walk order of the direction. The writer
// does not check the constraint's promise: the caller's entries keep it.
using SequenceValue = std::pair<std::vector<uint32_t>, uint64_t>;
absl::StatusOr<StructuredMapImage> BuildStructuredMap(
    absl::Span<const SequenceValue> entries,
    const StructuredMapOptions& options, RandomBase* rnd);

// A copy of an image whose first byte sits `offset` bytes past an 8-aligned
// address.
class AlignedImage {
 public:
  explicit AlignedImage(absl::string_view bytes, size_t offset = 0);

  const char* data() const {
    return reinterpret_cast<const char*>(words_.get()) + offset_;
  }
  size_t size() const { return size_; }

 private:
  std::unique_ptr<uint64_t[]> words_;
  size_t offset_;
  size_t size_;
};

}  // namespace nlp

#endif  // NLP_APPROX_MAP_WRITER_APPROX_WRITER_H_
