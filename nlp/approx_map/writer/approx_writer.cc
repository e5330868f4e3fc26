#include "nlp/approx_map/writer/approx_writer.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include "absl/log/check.h"
#include "absl/status/status.h"
#include "absl/strings/str_cat.h"
#include "google/protobuf/message_lite.h"
#include "nlp/approx_map/internal/ordered_matching.h"
#include "nlp/approx_map/public/approx_container.h"
#include "nlp/approx_map/public/input_reader.h"
#include "nlp/approx_map/public/iter_hash_func.h"
#include "util/hash/hash.h"
#include "util/random/random_base.h"

namespace nlp {
namespace {

constexpr int kBloomierType = 0;
constexpr int kUnaryBloomFilterType = 2;
constexpr int kTestTableType = 4;
// More hash functions than this make a unary filter too slow to query.
constexpr int64_t kMaxUnaryHashFunctions = 1 << 20;

int BitWidth(uint64_t value) {
  int bits = 0;
  for (; value != 0; value >>= 1) ++bits;
  return bits;
}

uint64_t LowBitsMask(int width) {
  return width >= 64 ? ~uint64_t{0} : (uint64_t{1} << width) - 1;
}

uint64_t CountOnes(const std::vector<uint64_t>& words) {
  uint64_t ones = 0;
  for (uint64_t word : words) ones += std::bitset<64>(word).count();
  return ones;
}

absl::Status CheckCodes(absl::Span<const KeyCode> entries, uint64_t max_code) {
  for (const KeyCode& entry : entries) {
    if (entry.second > max_code) {
      return absl::InvalidArgumentError(
          absl::StrCat("code ", entry.second, " of key ", entry.first,
                       " is above max_code ", max_code));
    }
  }
  return absl::OkStatus();
}

ApproxTableImage TableHeader(int type, int subtype, uint64_t num_keys,
                             uint64_t max_code) {
  ApproxTableImage table;
  table.type = type;
  table.subtype = subtype;
  table.num_keys = num_keys;
  table.max_code = max_code;
  return table;
}

absl::StatusOr<ApproxTableImage> BuildBloomierFilter(
    const ApproxTableOptions& options, absl::Span<const KeyCode> entries,
    uint64_t max_code, RandomBase* rnd) {
  const int subtype = options.subtype;
  if (subtype < 1 || subtype > 4) {
    return absl::InvalidArgumentError(
        absl::StrCat("no Bloomier filter subtype ", subtype));
  }
  const bool fast = subtype >= 2;
  const bool one_hash = subtype >= 3;
  const int width = BitWidth(max_code) + options.fingerprint_bits;
  if (options.fingerprint_bits < 0 || width < 1 || width > (fast ? 56 : 64)) {
    return absl::InvalidArgumentError(absl::StrCat(
        "cells of ", width, " bits do not suit Bloomier subtype ", subtype));
  }
  std::vector<uint64_t> keys;
  keys.reserve(entries.size());
  for (const KeyCode& entry : entries) keys.push_back(entry.first);
  {
    std::vector<uint64_t> sorted = keys;
    std::sort(sorted.begin(), sorted.end());
    if (std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end()) {
      // Equal keys share their cells and can never be matched.
      return absl::InvalidArgumentError("repeated key in a Bloomier filter");
    }
  }

  ApproxTableImage table =
      TableHeader(kBloomierType, subtype, entries.size(), max_code);
  table.false_positive_rate = options.fingerprint_bits;
  table.max_table_index_bits = options.max_table_index_bits;
  table.fingerprint_mask = LowBitsMask(width);
  table.hashes.resize(one_hash ? 1 : 3);
  table.fingerprint_hash.set_p(UniversalHash::kLargePrime);
  table.fingerprint_hash.PickRandomParameters(rnd);

  std::vector<uint64_t> cells;
  if (keys.empty()) {
    // Nothing to place: the smallest array the queries accept, hashes of
    // range 1.
    cells.assign(one_hash ? UniversalHash::kThreeWayWindow + 1 : 1, 0);
    for (UniversalHash& hash : table.hashes) hash = UniversalHash(0, 0, 1);
  } else {
    OrderedMatching matching;
    if (!matching.Init(&keys, 3, table.hashes.data(),
                       static_cast<int>(table.hashes.size()), rnd) ||
        !matching.SolveMatching(options.ratio, options.max_ratio,
                                options.retries)) {
      return absl::InternalError(absl::StrCat(
          "no matching for ", keys.size(), " keys up to ratio ",
          options.max_ratio));
    }
    cells.assign(matching.rhs_size(), 0);
    uint32_t key_index = 0;
    uint8_t hash_index = 0;
    uint32_t nodes[3];
    while (matching.GetNextNodeAndHashFunc(&key_index, &hash_index)) {
      const uint64_t key = keys[key_index];
      matching.HashApproxKeyToRHSNodes(key, nodes);
      // The query XORs the three cells and the fingerprint into the code.
      const uint64_t fingerprint =
          subtype == 4 ? key >> 10 : table.fingerprint_hash(key);
      uint64_t cell = entries[key_index].second ^ fingerprint;
      for (int a = 0; a < 3; ++a) {
        if (a != hash_index) cell ^= cells[nodes[a]];
      }
      cells[nodes[hash_index]] = cell & table.fingerprint_mask;
    }
  }
  table.array = PackApproxArray(
      fast ? ApproxArray::kFastApproxVarWidthArrayCode
           : ApproxArray::kApproxVarWidthArrayCode,
      width, cells);
  return table;
}

absl::StatusOr<ApproxTableImage> BuildUnaryBloomFilter(
    const ApproxTableOptions& options, absl::Span<const KeyCode> entries,
    uint64_t max_code, RandomBase* rnd) {
  const int64_t hits = options.hits;
  const int64_t step = options.step;
  if (hits < 0 || step < 0 || !(options.bits_per_set_bit >= 1.0) ||
      max_code > static_cast<uint64_t>(kMaxUnaryHashFunctions) ||
      hits + step * static_cast<int64_t>(max_code) > kMaxUnaryHashFunctions) {
    return absl::InvalidArgumentError(absl::StrCat(
        "unary Bloom filter with ", hits, " hits, step ", step,
        " and max_code ", max_code, " is not buildable"));
  }
  const int64_t num_hashes = hits + step * static_cast<int64_t>(max_code);
  double set_bits = 0;
  for (const KeyCode& entry : entries) {
    set_bits += static_cast<double>(hits + step * static_cast<int64_t>(entry.second));
  }
  const uint64_t num_bits = UniversalHash::GetNextPrime(std::max<uint64_t>(
      64, static_cast<uint64_t>(std::ceil(set_bits * options.bits_per_set_bit))));

  ApproxTableImage table =
      TableHeader(kUnaryBloomFilterType, 0, entries.size(), max_code);
  table.false_positive_rate = options.hits;
  table.misassignment_rate = options.step;
  table.hashes.resize(num_hashes);
  for (UniversalHash& hash : table.hashes) {
    hash.set_p(num_bits);
    hash.PickRandomParameters(rnd);
  }
  std::vector<uint64_t> words((num_bits + 63) / 64, 0);
  for (const KeyCode& entry : entries) {
    const int64_t used = hits + step * static_cast<int64_t>(entry.second);
    for (int64_t j = 0; j < used; ++j) {
      const uint64_t bit = table.hashes[j](entry.first);
      words[bit / 64] |= uint64_t{1} << (bit % 64);
    }
  }
  ApproxArrayImage& array = table.array;
  array.type = ApproxArray::kApproxBitArrayCode;
  array.addresses = num_bits;
  array.width = 1;
  array.cells = words.size();
  array.padding = static_cast<int32_t>(words.size() * 64 - num_bits);
  array.mask = 1;
  array.ones = CountOnes(words);
  array.words = std::move(words);
  return table;
}

}  // namespace

ApproxArrayImage PackApproxArray(int type, int width,
                                 absl::Span<const uint64_t> elements) {
  CHECK(width >= 1 && width <= 64);
  ApproxArrayImage array;
  array.type = type;
  array.addresses = elements.size();
  array.width = width;
  array.cells = (elements.size() * static_cast<uint64_t>(width) + 63) / 64;
  array.mask = LowBitsMask(width);
  array.words.assign(array.cells, 0);
  for (uint64_t i = 0; i < elements.size(); ++i) {
    const uint64_t value = elements[i] & array.mask;
    const uint64_t q = i * static_cast<uint64_t>(width);
    const uint64_t w = q / 64;
    const unsigned offset = static_cast<unsigned>(q % 64);
    array.words[w] |= value << offset;
    if (offset + width > 64) array.words[w + 1] |= value >> (64 - offset);
  }
  array.padding = static_cast<int32_t>(array.cells * 64 -
                                       elements.size() * static_cast<uint64_t>(width));
  array.ones = CountOnes(array.words);
  return array;
}

absl::StatusOr<ApproxTableImage> BuildApproxTable(
    const ApproxTableOptions& options, absl::Span<const KeyCode> entries,
    uint64_t max_code, RandomBase* rnd) {
  CHECK(rnd != nullptr);
  if (absl::Status codes = CheckCodes(entries, max_code); !codes.ok()) {
    return codes;
  }
  switch (options.type) {
    case kBloomierType:
      return BuildBloomierFilter(options, entries, max_code, rnd);
    case kUnaryBloomFilterType:
      return BuildUnaryBloomFilter(options, entries, max_code, rnd);
    case kTestTableType: {
      ApproxTableImage table =
          TableHeader(kTestTableType, 0, entries.size(), max_code);
      table.pairs.assign(entries.begin(), entries.end());
      return table;
    }
  }
  return absl::InvalidArgumentError(
      absl::StrCat("no approximate table of type ", options.type));
}

absl::StatusOr<std::vector<ApproxTableImage>> BuildApproxTableSet(
    const ApproxTableOptions& options, absl::Span<const KeyCode> entries,
    uint64_t max_code, uint32_t num_tables, RandomBase* rnd) {
  if (num_tables == 0) {
    return absl::InvalidArgumentError("a table set needs a table");
  }
  std::vector<std::vector<KeyCode>> parts(num_tables);
  for (const KeyCode& entry : entries) {
    parts[entry.first & (num_tables - 1)].push_back(entry);
  }
  std::vector<ApproxTableImage> tables;
  tables.reserve(num_tables);
  for (const std::vector<KeyCode>& part : parts) {
    absl::StatusOr<ApproxTableImage> table =
        BuildApproxTable(options, part, max_code, rnd);
    if (!table.ok()) return table.status();
    tables.push_back(*std::move(table));
  }
  return tables;
}

ApproxImageWriter::ApproxImageWriter(std::string* out, int padding_factor)
    : out_(out), padding_factor_(padding_factor) {
  CHECK(out != nullptr);
  CHECK(padding_factor > 0);
}

void ApproxImageWriter::AppendBytes(absl::string_view bytes) {
  out_->append(bytes.data(), bytes.size());
}

void ApproxImageWriter::AppendFiller(uint64_t block_bytes) {
  out_->append(approx_map::PaddingBytes(block_bytes, padding_factor_), '\0');
}

void ApproxImageWriter::AppendInt32(int32_t value) {
  approx_map::AppendLittleEndian(value, out_);
}

void ApproxImageWriter::AppendUint32(uint32_t value) {
  approx_map::AppendLittleEndian(value, out_);
}

void ApproxImageWriter::AppendUint64(uint64_t value) {
  approx_map::AppendLittleEndian(value, out_);
}

void ApproxImageWriter::AppendInt32Block(int32_t value) {
  AppendInt32(value);
  AppendFiller(sizeof(value));
}

void ApproxImageWriter::AppendUint32Block(uint32_t value) {
  AppendUint32(value);
  AppendFiller(sizeof(value));
}

void ApproxImageWriter::AppendUint64Block(uint64_t value) {
  AppendUint64(value);
  AppendFiller(sizeof(value));
}

void ApproxImageWriter::AppendFileCode() {
  AppendUint64Block(ApproxContainer::kApproxFileCode);
}

void ApproxImageWriter::AppendParams(
    const google::protobuf::MessageLite& params) {
  const std::string bytes = params.SerializeAsString();
  AppendUint32(static_cast<uint32_t>(bytes.size()));
  AppendBytes(bytes);
  AppendFiller(4 + bytes.size());
}

void ApproxImageWriter::AppendArray(const ApproxArrayImage& array) {
  AppendInt32Block(array.type);
  AppendUint64(array.addresses);
  AppendInt32(array.width);
  AppendUint64(array.cells);
  AppendInt32(array.cell_width);
  AppendInt32(array.log_cell_width);
  AppendFiller(28);
  // Readers that use the data in place start it at an 8-aligned address.
  if (padding_factor_ == 1 && out_->size() % 8 != 0) {
    out_->append(8 - out_->size() % 8, '\0');
  }
  for (uint64_t word : array.words) AppendUint64(word);
  AppendInt32(array.padding);
  AppendUint64(array.mask);
  AppendUint64(array.ones);
  AppendFiller(8 * array.words.size() + 20);
}

void ApproxImageWriter::AppendHash(const UniversalHash& hash) {
  AppendUint64(hash.a());
  AppendUint64(hash.b());
  AppendUint64(hash.p());
  AppendFiller(24);
}

void ApproxImageWriter::AppendTable(const ApproxTableImage& table) {
  AppendInt32(table.type);
  AppendInt32(table.subtype);
  AppendFiller(8);
  AppendInt32(table.false_positive_rate);
  AppendInt32(table.false_negative_rate);
  AppendInt32(table.misassignment_rate);
  AppendUint64(table.num_keys);
  AppendUint64(table.max_code);
  AppendFiller(28);
  switch (table.type) {
    case kBloomierType:
    case kUnaryBloomFilterType:
      AppendArray(table.array);
      AppendUint32Block(static_cast<uint32_t>(table.hashes.size()));
      for (const UniversalHash& hash : table.hashes) AppendHash(hash);
      if (table.type == kBloomierType) {
        AppendHash(table.fingerprint_hash);
        AppendUint64Block(table.fingerprint_mask);
        if (table.subtype == 4) AppendInt32Block(table.max_table_index_bits);
      }
      break;
    case kTestTableType:
      for (const auto& [key, code] : table.pairs) {
        AppendUint64(key);
        AppendUint64(code);
      }
      AppendFiller(16 * table.pairs.size());
      break;
    default:
      break;
  }
}

void ApproxImageWriter::AppendTableSet(absl::Span<const ApproxTableImage> tables,
                                       absl::Span<const uint32_t> file_order) {
  AppendUint32Block(static_cast<uint32_t>(tables.size()));
  if (file_order.empty()) {
    for (uint32_t i = 0; i < tables.size(); ++i) {
      AppendUint32Block(i);
      AppendTable(tables[i]);
    }
    return;
  }
  for (uint32_t index : file_order) {
    AppendUint32Block(index);
    AppendTable(tables[index]);
  }
}

bool AppendStringApproxMap(ApproxImageWriter* writer,
                           const ApproxParams& params,
                           ValueTable<int64_t>* values,
                           absl::Span<const ApproxTableImage> tables,
                           uint64_t seed) {
  writer->AppendFileCode();
  writer->AppendParams(params);
  if (!writer->AppendValueTable(values)) return false;
  writer->AppendTableSet(tables);
  writer->AppendUint64Block(seed);
  return true;
}

namespace {

ApproxParams ParamsOfTables(const ApproxTableOptions& options) {
  ApproxParams params;
  params.set_implementation(options.type);
  if (options.type == kBloomierType) {
    params.set_false_positive_rate(options.fingerprint_bits);
  }
  return params;
}

}  // namespace

absl::StatusOr<std::string> WriteStringApproxMap(
    absl::Span<const TextValue> entries, const ApproxMapOptions& options,
    int padding_factor, RandomBase* rnd) {
  if (entries.empty()) return absl::InvalidArgumentError("no entries");
  std::map<int64_t, int64_t> values;
  for (const TextValue& entry : entries) values[entry.second] = 0;
  ExplicitValueTable<int64_t> value_table;
  value_table.EncodeValues(values);
  std::vector<KeyCode> keys;
  std::set<std::string> texts;
  for (const TextValue& entry : entries) {
    if (!texts.insert(entry.first).second) {
      return absl::InvalidArgumentError(
          absl::StrCat("repeated text \"", entry.first, "\""));
    }
    uint64_t code = 0;
    value_table.ValueToCode(entry.second, &code);
    keys.emplace_back(VANTRx_Hash64StringWithSeed(
                          entry.first.data(), entry.first.size(), options.seed),
                      code);
  }
  absl::StatusOr<std::vector<ApproxTableImage>> tables = BuildApproxTableSet(
      options.table, keys, values.size() - 1, options.num_tables, rnd);
  if (!tables.ok()) return tables.status();
  std::string image;
  ApproxImageWriter writer(&image, padding_factor);
  AppendStringApproxMap(&writer, ParamsOfTables(options.table), &value_table,
                        *tables, options.seed);
  return image;
}

void AppendStructuredMap(ApproxImageWriter* writer,
                         const StructuredMapImage& image) {
  writer->AppendFileCode();
  writer->AppendParams(image.params);
  writer->AppendInt32(static_cast<int32_t>(image.sets.size()));
  writer->AppendInt32(image.num_value_tables);
  writer->AppendFiller(8);
  for (const StructuredSetImage& set : image.sets) {
    writer->AppendInt32Block(set.set_index);
    if (!set.value_table.empty()) {
      writer->AppendBytes(set.value_table);
      writer->AppendFiller(set.value_table.size());
    }
    writer->AppendTableSet(set.tables);
  }
  writer->AppendUint64Block(image.seed);
}

namespace {

template <typename Iter>
uint64_t SequenceHash(const std::vector<uint32_t>& keys, uint64_t seed) {
  return IterHashFunc<uint32_t, OfflineNGramHash, Iter>(seed).Hash(
      keys.data(), static_cast<int>(keys.size()));
}

std::string SavedValueTable(const std::map<uint64_t, int64_t>& values,
                            ExplicitValueTable<uint64_t>* table) {
  table->EncodeValues(values);
  std::string bytes;
  table->Save(&bytes);
  return bytes;
}

}  // namespace

absl::StatusOr<StructuredMapImage> BuildStructuredMap(
    absl::Span<const SequenceValue> entries,
    const StructuredMapOptions& options, RandomBase* rnd) {
  const int max_key_len = options.max_key_len;
  if (max_key_len < 1 || max_key_len > ApproxContainer::kMaxKeyLen) {
    return absl::InvalidArgumentError(
        absl::StrCat("max_key_len ", max_key_len, " is outside 1 to 32"));
  }
  if (options.direction != StructuredParams::Forward &&
      options.direction != StructuredParams::Reverse) {
    return absl::InvalidArgumentError("unknown direction");
  }
  // Entries by length; the values each length (or all) takes.
  std::vector<std::vector<const SequenceValue*>> by_length(max_key_len);
  std::map<uint64_t, int64_t> all_values;
  std::vector<std::map<uint64_t, int64_t>> values(max_key_len);
  std::set<std::vector<uint32_t>> keys;
  for (const SequenceValue& entry : entries) {
    const size_t len = entry.first.size();
    if (len < 1 || len > static_cast<size_t>(max_key_len)) {
      return absl::InvalidArgumentError(
          absl::StrCat("a key of ", len, " elements"));
    }
    if (!keys.insert(entry.first).second) {
      return absl::InvalidArgumentError("repeated key");
    }
    by_length[len - 1].push_back(&entry);
    values[len - 1][entry.second] = 0;
    all_values[entry.second] = 0;
  }
  StructuredMapImage image;
  image.params.set_max_key_len(max_key_len);
  image.params.set_direction(options.direction);
  image.params.set_constraint(options.constraint);
  *image.params.add_approx_params() = ParamsOfTables(options.map.table);
  image.seed = options.map.seed;
  ExplicitValueTable<uint64_t> shared;
  std::string shared_bytes =
      all_values.empty() ? "" : SavedValueTable(all_values, &shared);
  ImplicitValueTable<uint64_t> implicit;
  const bool use_implicit = options.implicit_values > 0;
  if (use_implicit) {
    if (!all_values.empty() &&
        all_values.rbegin()->first >= options.implicit_values) {
      return absl::InvalidArgumentError(
          "a value outside the implicit value table");
    }
    implicit.EncodeValues({{0, 0}, {options.implicit_values - 1, 0}});
    shared_bytes.clear();
    implicit.Save(&shared_bytes);
  }
  for (int len = 1; len <= max_key_len; ++len) {
    if (by_length[len - 1].empty()) continue;
    ExplicitValueTable<uint64_t> own;
    StructuredSetImage set;
    set.set_index = len - 1;
    ValueTable<uint64_t>* table = &shared;
    if (use_implicit) {
      table = &implicit;
      if (image.sets.empty()) set.value_table = shared_bytes;
    } else if (options.shared_value_table) {
      if (image.sets.empty()) set.value_table = shared_bytes;
    } else {
      set.value_table = SavedValueTable(values[len - 1], &own);
      table = &own;
    }
    std::vector<KeyCode> codes;
    for (const SequenceValue* entry : by_length[len - 1]) {
      uint64_t code = 0;
      table->ValueToCode(entry->second, &code);
      const uint64_t hash =
          options.direction == StructuredParams::Forward
              ? SequenceHash<ForwardIter<uint32_t>>(entry->first, image.seed)
              : SequenceHash<ReverseIter<uint32_t>>(entry->first, image.seed);
      codes.emplace_back(hash, code);
    }
    absl::StatusOr<std::vector<ApproxTableImage>> tables =
        BuildApproxTableSet(options.map.table, codes, table->num_values() - 1,
                            options.map.num_tables, rnd);
    if (!tables.ok()) return tables.status();
    set.tables = *std::move(tables);
    image.sets.push_back(std::move(set));
  }
  image.num_value_tables = options.shared_value_table || use_implicit
                               ? 1
                               : static_cast<int32_t>(image.sets.size());
  return image;
}

AlignedImage::AlignedImage(absl::string_view bytes, size_t offset)
    : words_(new uint64_t[(offset + bytes.size() + 7) / 8 + 1]()),
      offset_(offset),
      size_(bytes.size()) {
  if (!bytes.empty()) {
    std::memcpy(reinterpret_cast<char*>(words_.get()) + offset, bytes.data(),
                bytes.size());
  }
}

}  // namespace nlp
