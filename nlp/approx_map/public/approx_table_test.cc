#include "nlp/approx_map/public/approx_table.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/flags/reflection.h"
#include "absl/log/capture_sink.h"
#include "absl/log/globals.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/approx_map/public/approx_container.h"
#include "nlp/approx_map/public/approx_map_flags.h"
#include "nlp/approx_map/public/bloomier_filter.h"
#include "nlp/approx_map/public/input_reader.h"
#include "nlp/approx_map/public/test_table.h"
#include "nlp/approx_map/public/unary_bloom_filter.h"
#include "nlp/approx_map/writer/approx_testing.h"
#include "nlp/approx_map/writer/approx_writer.h"
#include "util/random/mt_random.h"

namespace nlp {
namespace {

using ::nlp::approx_map::MemReader;
using ::nlp::approx_map_testing::ExactCopy;
using ::nlp::approx_map_testing::Warnings;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr uint64_t kUntouched = 0xDEADBEEF;

std::string WriteTable(const ApproxTableImage& table, int padding_factor) {
  std::string image;
  ApproxImageWriter writer(&image, padding_factor);
  writer.AppendTable(table);
  return image;
}

// Loads in place from a copy that lives as long as the test binary, as a
// package's memory outlives the tables read from it.
std::unique_ptr<ApproxTable> LoadTable(const std::string& image,
                                       int padding_factor) {
  static auto* images = new std::deque<AlignedImage>();
  const AlignedImage& aligned = images->emplace_back(image);
  MemReader reader(aligned.data(), aligned.size());
  std::unique_ptr<ApproxTable> table =
      ApproxTable::LoadApproxTable(&reader, padding_factor);
  if (table != nullptr) {
    EXPECT_EQ(reader.GetNumLoadedBytes(), image.size());
  }
  return table;
}

ApproxTableImage TestTableImage(std::vector<std::pair<uint64_t, uint64_t>> pairs,
                                uint64_t max_code) {
  ApproxTableImage table;
  table.type = 4;
  table.num_keys = pairs.size();
  table.max_code = max_code;
  table.pairs = std::move(pairs);
  return table;
}

// A unary filter over 64 bits whose hash function j points at bit j for
// every key, with the first set_bits bits set.
ApproxTableImage UnaryImage(int k, int s, uint64_t max_code, int set_bits,
                            int num_hashes) {
  ApproxTableImage table;
  table.type = 2;
  table.false_positive_rate = k;
  table.misassignment_rate = s;
  table.max_code = max_code;
  std::vector<uint64_t> bits(64, 0);
  for (int i = 0; i < set_bits; ++i) bits[i] = 1;
  table.array = PackApproxArray(3, 1, bits);
  for (int j = 0; j < num_hashes; ++j) table.hashes.emplace_back(0, j, 64);
  return table;
}

ApproxTableImage BuiltTable(const ApproxTableOptions& options,
                            const std::vector<KeyCode>& entries,
                            uint64_t max_code, uint32_t seed = 1) {
  MTRandom rnd(seed);
  absl::StatusOr<ApproxTableImage> table =
      BuildApproxTable(options, entries, max_code, &rnd);
  EXPECT_TRUE(table.ok()) << table.status();
  return table.ok() ? *table : ApproxTableImage();
}

ApproxTableOptions Bloomier(int subtype) {
  ApproxTableOptions options;
  options.type = 0;
  options.subtype = subtype;
  return options;
}

std::vector<KeyCode> SomeEntries(int n, uint64_t max_code, uint32_t seed) {
  MTRandom rnd(seed);
  std::vector<KeyCode> entries;
  for (int i = 0; i < n; ++i) entries.emplace_back(rnd.Rand64(), rnd.Rand64() % (max_code + 1));
  return entries;
}

TEST(ApproxTableTest, TableSetIndicesMayComeInAnyOrderButOnce) {
  const std::vector<ApproxTableImage> tables = {
      TestTableImage({{1, 10}}, 10), TestTableImage({{2, 20}}, 20)};
  {
    std::string image;
    ApproxImageWriter writer(&image, 4);
    const uint32_t order[] = {1, 0};
    writer.AppendTableSet(tables, order);
    MemReader reader(image.data(), image.size());
    uint32_t mask = 0;
    ApproxTableSet loaded = ApproxBuilderUtilLoader::LoadTables(&reader, 4, &mask);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(mask, 1u);
    uint64_t code = 0;
    EXPECT_TRUE(loaded[1]->Query(2, &code));
    EXPECT_EQ(code, 20u);
    EXPECT_FALSE(loaded[0]->Query(2, &code));
  }
  for (uint32_t second : {0u, 2u}) {
    std::string image;
    ApproxImageWriter writer(&image, 4);
    writer.AppendUint32Block(2);
    writer.AppendUint32Block(0);
    writer.AppendTable(tables[0]);
    writer.AppendUint32Block(second);
    writer.AppendTable(tables[1]);
    MemReader reader(image.data(), image.size());
    absl::CaptureLogSink capture;
    uint32_t mask = 0;
    EXPECT_TRUE(ApproxBuilderUtilLoader::LoadTables(&reader, 4, &mask).empty());
    EXPECT_THAT(Warnings(capture), ElementsAre("Error with ApproxTable index."));
  }
}

TEST(ApproxTableTest, TableSetCountsAreChecked) {
  struct Case {
    uint32_t count;
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {0, {"No ApproxTables in ApproxMap."}},
      {1000, {"Not enough bytes: available 64 < required 1000 x 40",
              "Could not read num_tables."}},
  };
  for (const Case& c : cases) {
    std::string image;
    ApproxImageWriter writer(&image, 8);
    writer.AppendUint32Block(c.count);
    writer.AppendUint32Block(0);
    writer.AppendTable(TestTableImage({{1, 1}}, 1));
    MemReader reader(image.data(), image.size());
    absl::CaptureLogSink capture;
    uint32_t mask = 7;
    EXPECT_TRUE(ApproxBuilderUtilLoader::LoadTables(&reader, 8, &mask).empty());
    EXPECT_EQ(Warnings(capture), c.warnings);
  }
}

TEST(ApproxTableTest, UnknownKindsAreRefused) {
  struct Case {
    int type, subtype;
    std::vector<std::string> warnings;
  };
  const Case cases[] = {
      {1, 0, {"Unknown ApproxTable implementation: 1"}},
      {3, 0, {"Unknown ApproxTable implementation: 3"}},
      {0, 5, {"Unrecognized Subtype of BloomierFilter.",
              "Failed to initialize ApproxTable."}},
  };
  for (const Case& c : cases) {
    ApproxTableImage table = TestTableImage({}, 0);
    table.type = c.type;
    table.subtype = c.subtype;
    absl::CaptureLogSink capture;
    EXPECT_EQ(LoadTable(WriteTable(table, 1), 1), nullptr);
    EXPECT_EQ(Warnings(capture), c.warnings);
  }
}

TEST(ApproxTableTest, TestTablesAnswerExactly) {
  // A repeated key keeps the later code; codes are not held to max_code.
  std::unique_ptr<ApproxTable> table =
      LoadTable(WriteTable(TestTableImage({{7, 1}, {9, 50}, {7, 2}}, 2), 8), 8);
  ASSERT_NE(table, nullptr);
  uint64_t code = kUntouched;
  EXPECT_TRUE(table->Query(7, &code));
  EXPECT_EQ(code, 2u);
  EXPECT_TRUE(table->Query(9, &code));
  EXPECT_EQ(code, 50u);
  code = kUntouched;
  EXPECT_FALSE(table->Query(8, &code));
  EXPECT_EQ(code, kUntouched);
  const BoundedTable* bounded = static_cast<const BoundedTable*>(table.get());
  EXPECT_TRUE(bounded->BoundedQuery(9, 50, &code));
  EXPECT_FALSE(bounded->BoundedQuery(9, 49, &code));
  EXPECT_FALSE(table->IncreaseFalsePositiveRate(1));
}

TEST(ApproxTableTest, BloomierCodesAboveMaxCodeAreNotFoundButStored) {
  const std::vector<KeyCode> entries = SomeEntries(200, 5, 3);
  for (int subtype : {1, 2, 3, 4}) {
    SCOPED_TRACE(subtype);
    std::unique_ptr<ApproxTable> table =
        LoadTable(WriteTable(BuiltTable(Bloomier(subtype), entries, 5), 8), 8);
    ASSERT_NE(table, nullptr);
    const auto* bloomier = static_cast<const BloomierFilter*>(table.get());
    int misses = 0;
    for (uint64_t key = 1; misses < 20; ++key) {
      uint64_t code = kUntouched;
      if (table->Query(key, &code)) continue;
      ++misses;
      EXPECT_GT(code, 5u);
      EXPECT_LE(code, bloomier->fingerprint_mask());
      if (subtype == 1) {
        const ApproxArray& cells = *table->approx_array();
        const auto& h = table->hash_funcs();
        EXPECT_EQ(code, (cells.Get(h[0](key)) ^ cells.Get(h[1](key)) ^
                         cells.Get(h[2](key)) ^ bloomier->fingerprint_hash()(key)) &
                            bloomier->fingerprint_mask());
      }
    }
    for (const KeyCode& entry : entries) {
      uint64_t code = kUntouched;
      ASSERT_TRUE(static_cast<const BoundedTable*>(table.get())
                      ->BoundedQuery(entry.first, entry.second, &code));
      EXPECT_EQ(code, entry.second);
      if (entry.second > 0) {
        EXPECT_FALSE(static_cast<const BoundedTable*>(table.get())
                         ->BoundedQuery(entry.first, entry.second - 1, &code));
      }
    }
  }
}

TEST(ApproxTableTest, UnaryFiltersCountLeadingHits) {
  struct Case {
    const char* name;
    ApproxTableImage table;
    bool bounded;
    uint64_t bound;
    bool found;
    uint64_t code;
  };
  const uint64_t kAll = ~uint64_t{0};
  const Case cases[] = {
      {"six hits", UnaryImage(4, 1, 10, 6, 10), false, 0, true, 2},
      {"three hits", UnaryImage(4, 1, 10, 3, 10), false, 0, false, kUntouched},
      {"step 0", UnaryImage(4, 0, 10, 6, 10), false, 0, true, 0},
      {"step 2", UnaryImage(4, 2, 10, 9, 10), false, 0, true, 2},
      {"all hit", UnaryImage(4, 1, 3, 10, 10), false, 0, true, 6},
      {"bound 1", UnaryImage(4, 1, 10, 20, 20), true, 1, true, 1},
      {"bound above max_code", UnaryImage(4, 1, 2, 20, 20), true, 9, true, 2},
      {"bound below k", UnaryImage(4, 1, 10, 3, 20), true, 0, false, kUntouched},
      // Fewer functions than k + s·bound: the missing ones count as clear.
      {"short of functions", UnaryImage(4, 1, 10, 64, 6), true, 10, true, 2},
      // k + s·m far beyond 32 bits.
      {"huge limit", UnaryImage(4, 0x7FFFFFFF, kAll, 10, 10), true, kAll, true,
       0},
      // k + s·m below 1: nothing is tested, and (0 - k) / s = -8.
      {"negative limit", UnaryImage(-8, -1, 100, 10, 10), true, 50, true,
       static_cast<uint64_t>(-8)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<ApproxTable> table = LoadTable(WriteTable(c.table, 4), 4);
    ASSERT_NE(table, nullptr);
    uint64_t code = kUntouched;
    const bool found =
        c.bounded ? static_cast<const BoundedTable*>(table.get())
                        ->BoundedQuery(12345, c.bound, &code)
                  : table->Query(12345, &code);
    EXPECT_EQ(found, c.found);
    EXPECT_EQ(code, c.code);
  }
  std::unique_ptr<ApproxTable> table =
      LoadTable(WriteTable(UnaryImage(4, 1, 10, 6, 10), 4), 4);
  EXPECT_FALSE(table->IncreaseFalsePositiveRate(1));

  UnaryBloomFilter unloaded;
  absl::CaptureLogSink capture;
  uint64_t code = 0;
  EXPECT_FALSE(unloaded.Query(1, &code));
  EXPECT_FALSE(unloaded.BoundedQuery(1, 1, &code));
  EXPECT_THAT(Warnings(capture), ElementsAre("Bloom filter was not initialized.",
                                             "Bloom filter was not initialized."));
}

TEST(ApproxTableTest, BloomierRatesRiseOnceAndNeverBelowZero) {
  const std::vector<KeyCode> entries = SomeEntries(50, 255, 4);
  const std::string image = WriteTable(BuiltTable(Bloomier(1), entries, 255), 1);
  std::unique_ptr<ApproxTable> table = LoadTable(image, 1);
  ASSERT_NE(table, nullptr);
  const auto* bloomier = static_cast<const BloomierFilter*>(table.get());
  ASSERT_EQ(table->false_positive_rate(), 8);
  ASSERT_EQ(bloomier->fingerprint_mask(), 0xFFFFu);
  {
    absl::CaptureLogSink capture;
    EXPECT_TRUE(table->IncreaseFalsePositiveRate(3));
    EXPECT_THAT(capture.Messages(), Contains("reduced fingerprint_mask_ = 8191"));
  }
  EXPECT_EQ(table->false_positive_rate(), 1);
  EXPECT_EQ(bloomier->fingerprint_mask(), 0x1FFFu);
  absl::CaptureLogSink capture;
  EXPECT_FALSE(table->IncreaseFalsePositiveRate(1));
  std::unique_ptr<ApproxTable> fresh = LoadTable(image, 1);
  EXPECT_FALSE(fresh->IncreaseFalsePositiveRate(9));
  EXPECT_FALSE(fresh->IncreaseFalsePositiveRate(-1));
  EXPECT_THAT(Warnings(capture),
              ElementsAre("Can't call IncreaseFalsePositiveRate  more than once.",
                          "Can't have a negative false positive rate.",
                          "Can't have a negative false positive rate."));
  EXPECT_EQ(fresh->false_positive_rate(), 8);
  EXPECT_TRUE(fresh->IncreaseFalsePositiveRate(8));
  EXPECT_EQ(static_cast<const BloomierFilter*>(fresh.get())->fingerprint_mask(),
            0xFFu);
}

TEST(ApproxTableTest, IncreaseErrorRateShiftsEveryLengthsTables) {
  const std::string image =
      WriteTable(BuiltTable(Bloomier(2), SomeEntries(20, 3, 5), 3), 8);
  auto make_sets = [&image] {
    std::vector<ApproxTableSet> sets(3);
    sets[0].push_back(LoadTable(image, 8));
    sets[0].push_back(LoadTable(image, 8));
    sets[2].push_back(LoadTable(image, 8));
    return sets;
  };
  {
    std::vector<ApproxTableSet> sets = make_sets();
    absl::CaptureLogSink capture;
    EXPECT_TRUE(ApproxBuilderUtilLoader::IncreaseErrorRate(
        "1,5,2", absl::MakeSpan(sets)));
    EXPECT_EQ(sets[0][1]->false_positive_rate(), 4);
    EXPECT_EQ(sets[2][0]->false_positive_rate(), 2);
    EXPECT_THAT(capture.Messages(),
                Contains("Increasing false_pos_rate for key len 3 by 2"));
    EXPECT_THAT(capture.Messages(),
                Not(Contains(HasSubstr("key len 2 by"))));
  }
  struct Case {
    const char* shifts;
    std::string warning;
  };
  for (const Case& c :
       {Case{"1,2", "Wrong num. of entries for increase_false_pos_rate 2 v.s. 3"},
        Case{"1,0,9", "Couldn't increase error rate for len. 3"}}) {
    std::vector<ApproxTableSet> sets = make_sets();
    absl::CaptureLogSink capture;
    EXPECT_FALSE(ApproxBuilderUtilLoader::IncreaseErrorRate(
        c.shifts, absl::MakeSpan(sets)));
    EXPECT_EQ(Warnings(capture).back(), c.warning);
    EXPECT_EQ(sets[2][0]->false_positive_rate(), 8);
  }
}

TEST(ApproxTableTest, TablesWhoseHashesLeaveTheArrayAreRefused) {
  const std::vector<KeyCode> entries = SomeEntries(30, 3, 6);
  struct Case {
    const char* name;
    int subtype;  // 0: unary filter
    void (*change)(ApproxTableImage*);
    std::string warning;
  };
  const Case cases[] = {
      {"two hash records", 1,
       [](ApproxTableImage* t) { t->hashes.pop_back(); },
       "BloomierFilter needs 3 hash functions but has 2."},
      {"range past the array", 2,
       [](ApproxTableImage* t) { t->hashes[1].set_p(t->array.addresses + 1); },
       "FastBloomierFilter: hash function 1 with range"},
      {"range 0", 1, [](ApproxTableImage* t) { t->hashes[2].set_p(0); },
       "BloomierFilter: hash function 2 with range 0"},
      {"window past the array", 3,
       [](ApproxTableImage* t) { t->hashes[0].set_p(t->array.addresses - 65534); },
       "FastOneHashBloomierFilter: hash function 0 with range"},
      {"no hash record", 4, [](ApproxTableImage* t) { t->hashes.clear(); },
       "FastOneHashUseHighBitsBloomierFilter needs 1 hash functions but has 0."},
      {"array smaller than the window", 3,
       [](ApproxTableImage* t) {
         t->array = PackApproxArray(2, 4, std::vector<uint64_t>(100, 0));
         t->hashes[0].set_p(1);
       },
       "FastOneHashBloomierFilter: hash function 0 with range 1"},
      {"unary range past the array", 0,
       [](ApproxTableImage* t) { t->hashes.back().set_p(65); },
       "UnaryBloomFilter: hash function 9 with range 65"},
      {"slow array in a fast table", 2,
       [](ApproxTableImage* t) { t->array.type = 1; },
       "Failed to cast to FastApproxVarWidthArray."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ApproxTableImage table = c.subtype == 0
                                 ? UnaryImage(4, 1, 5, 6, 10)
                                 : BuiltTable(Bloomier(c.subtype), entries, 3);
    c.change(&table);
    absl::CaptureLogSink capture;
    EXPECT_EQ(LoadTable(WriteTable(table, 8), 8), nullptr);
    EXPECT_THAT(Warnings(capture), Contains(HasSubstr(c.warning)));
    EXPECT_EQ(Warnings(capture).back(), "Failed to load data into ApproxTable.");
  }
}

TEST(ApproxTableTest, CountsLargerThanTheBlockAreRefused) {
  ApproxTableImage test_table = TestTableImage({{1, 1}}, 1);
  test_table.num_keys = uint64_t{1} << 60;
  ApproxTableImage unary = UnaryImage(1, 1, 1, 1, 1);
  std::string hashes_claimed = WriteTable(unary, 4);
  // The hash-function count follows the array; claim 2^31 records.
  const size_t count_at = hashes_claimed.size() - 4 - 24;
  hashes_claimed.replace(count_at, 4, std::string("\0\0\0\x80", 4));
  struct Case {
    const char* name;
    std::string image;
    std::string warning;
  };
  const Case cases[] = {
      {"test table keys", WriteTable(test_table, 4), "Failed to read key."},
      {"hash records", hashes_claimed, "Failed to read num_hash_functions."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    absl::CaptureLogSink capture;
    EXPECT_EQ(LoadTable(c.image, 4), nullptr);
    EXPECT_THAT(Warnings(capture), Contains(HasSubstr("Not enough bytes")));
    EXPECT_THAT(Warnings(capture), Contains(c.warning));
  }
}

// Lowers the log level for a scope (bulk loads of broken images log a lot).
class ScopedMinLogLevel {
 public:
  explicit ScopedMinLogLevel(absl::LogSeverityAtLeast level)
      : saved_(absl::MinLogLevel()) {
    absl::SetMinLogLevel(level);
  }
  ~ScopedMinLogLevel() { absl::SetMinLogLevel(saved_); }

 private:
  absl::LogSeverityAtLeast saved_;
};

TEST(ApproxTableTest, EveryTruncationOfATableSetIsRefused) {
  absl::FlagSaver saver;
  absl::SetFlag(&FLAGS_approx_map_mlock_varwidtharray, false);
  // One-bit cells keep the one-hash arrays (65,536 cells at least) small.
  const std::vector<KeyCode> entries = SomeEntries(12, 0, 7);
  ApproxTableOptions small_cells;
  small_cells.fingerprint_bits = 1;
  std::vector<ApproxTableImage> tables;
  for (int subtype : {1, 2, 3, 4}) {
    small_cells.subtype = subtype;
    tables.push_back(BuiltTable(small_cells, entries, 0));
  }
  ApproxTableOptions unary;
  unary.type = 2;
  tables.push_back(BuiltTable(unary, entries, 0));
  tables.push_back(TestTableImage({entries.begin(), entries.end()}, 0));
  for (int padding_factor : {1, 4, 8}) {
    SCOPED_TRACE(padding_factor);
    std::string image;
    ApproxImageWriter writer(&image, padding_factor);
    writer.AppendTableSet(tables);
    {
      const ExactCopy whole(image);
      MemReader reader(whole.data(), whole.size());
      uint32_t mask = 0;
      ASSERT_EQ(ApproxBuilderUtilLoader::LoadTables(&reader, padding_factor, &mask)
                    .size(),
                tables.size());
    }
    for (size_t size = 0; size < image.size(); ++size) {
      const ExactCopy prefix(absl::string_view(image).substr(0, size));
      MemReader reader(prefix.data(), prefix.size());
      uint32_t mask = 0;
      // Sampled prefixes show their warning; the rest run quietly.
      if (size % 97 == 0 || size < 64) {
        absl::CaptureLogSink capture;
        ASSERT_TRUE(
            ApproxBuilderUtilLoader::LoadTables(&reader, padding_factor, &mask)
                .empty())
            << size;
        // The count's own filler fails silently; everything after it warns.
        if (size >= 4 + approx_map::PaddingBytes(4, padding_factor)) {
          ASSERT_FALSE(Warnings(capture).empty()) << size;
        }
      } else {
        ScopedMinLogLevel quiet(absl::LogSeverityAtLeast::kFatal);
        ASSERT_TRUE(
            ApproxBuilderUtilLoader::LoadTables(&reader, padding_factor, &mask)
                .empty())
            << size;
      }
    }
  }
}

}  // namespace
}  // namespace nlp
