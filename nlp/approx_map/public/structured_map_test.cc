#include "nlp/approx_map/public/structured_map.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/flags/reflection.h"
#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "nlp/approx_map/public/approx_map_flags.h"
#include "nlp/approx_map/public/approx_params.pb.h"
#include "nlp/approx_map/public/input_reader.h"
#include "nlp/approx_map/writer/approx_testing.h"
#include "nlp/approx_map/writer/approx_writer.h"
#include "util/random/mt_random.h"

namespace nlp {
namespace {

using ::nlp::approx_map::MemReader;
using ::nlp::approx_map_testing::ExactCopy;
using ::nlp::approx_map_testing::Warnings;
using ::testing::Contains;
using ::testing::HasSubstr;

using Map = NGramStructuredMap;

constexpr uint32_t kA = 11, kB = 12, kC = 13, kX = 99;

template <typename Iter>
uint64_t KeyHash(std::vector<uint32_t> keys, uint64_t seed) {
  return IterHashFunc<uint32_t, OfflineNGramHash, Iter>(seed).Hash(
      keys.data(), static_cast<int>(keys.size()));
}

TEST(IterHashFuncTest, ReproducesTheStoredHashes) {
  using Fwd = ForwardIter<uint32_t>;
  using Rev = ReverseIter<uint32_t>;
  EXPECT_EQ(KeyHash<Fwd>({1}, 0), 0x73AE96DEDBA76230ull);
  EXPECT_EQ(KeyHash<Rev>({1}, 0), 0x73AE96DEDBA76230ull);
  EXPECT_EQ(KeyHash<Fwd>({1, 2}, 0), 0x0F40E2790CBAFB1Bull);
  EXPECT_EQ(KeyHash<Rev>({1, 2}, 0), 0x9C786968EEC8B891ull);
  EXPECT_EQ(KeyHash<Fwd>({7, 8, 9}, 42), 0x44AA83BAA6EA6A98ull);
  EXPECT_EQ(KeyHash<Rev>({7, 8, 9}, 42), 0x0FAEFE4F31BE6022ull);

  // The affix hashes are the running values of the full hash.
  const uint32_t keys[] = {7, 8, 9};
  uint64_t hashes[3];
  IterHashFunc<uint32_t, OfflineNGramHash, Rev>(42).Hash(keys, 3, hashes);
  EXPECT_EQ(hashes[2], 0x0FAEFE4F31BE6022ull);
  EXPECT_EQ(hashes[0], KeyHash<Rev>({9}, 42));
  EXPECT_EQ(hashes[1], KeyHash<Rev>({8, 9}, 42));
}

StructuredMapOptions Options(int constraint, int direction, int table_type) {
  StructuredMapOptions options;
  options.max_key_len = 3;
  options.constraint = constraint;
  options.direction = direction;
  options.map.table.type = table_type;
  options.map.seed = 7;
  return options;
}

std::string Write(const StructuredMapImage& image, int padding_factor = 8) {
  std::string bytes;
  ApproxImageWriter writer(&bytes, padding_factor);
  AppendStructuredMap(&writer, image);
  return bytes;
}

StructuredMapImage Build(const std::vector<SequenceValue>& entries,
                         const StructuredMapOptions& options) {
  MTRandom rnd(5);
  absl::StatusOr<StructuredMapImage> image =
      BuildStructuredMap(entries, options, &rnd);
  EXPECT_TRUE(image.ok()) << image.status();
  return *image;
}

// Loads from an aligned copy that lives as long as the test binary.
std::unique_ptr<Map> Load(const std::string& bytes, int constraint = 0,
                          bool override_constraint = false,
                          int padding_factor = 8) {
  static auto* images = new std::deque<AlignedImage>();
  const AlignedImage& aligned = images->emplace_back(bytes);
  MemReader reader(aligned.data(), aligned.size());
  return Map::GetStructuredMap(&reader, padding_factor, constraint,
                               override_constraint);
}

// (a, b, c), (b, c), (c): suffix-closed, so a Reverse affix map walks it.
std::vector<SequenceValue> SuffixClosed() {
  return {{{kA, kB, kC}, 300}, {{kB, kC}, 200}, {{kC}, 100}};
}

TEST(StructuredMapTest, ReverseAffixMapFindsTheLongestStoredSuffix) {
  std::unique_ptr<Map> map = Load(Write(Build(
      SuffixClosed(),
      Options(StructuredParams::Affix, StructuredParams::Reverse, 4))));
  ASSERT_NE(map, nullptr);
  const uint32_t xbc[] = {kX, kB, kC};
  uint64_t value = 0;
  int found = -1;
  EXPECT_TRUE(map->GetLongestExtension(xbc, 3, 0, &value, &found));
  EXPECT_EQ(value, 200u);
  EXPECT_EQ(found, 2);

  value = 0;
  EXPECT_FALSE(map->GetLongestExtension(xbc, 3, 2, &value, &found));
  EXPECT_EQ(found, 2);
  EXPECT_EQ(value, 0u);

  EXPECT_TRUE(map->GetLongestExtension(xbc, 3, 1, &value, &found));
  EXPECT_EQ(value, 200u);
  EXPECT_EQ(found, 2);

  const uint32_t abc[] = {kA, kB, kC};
  EXPECT_TRUE(map->GetValue(abc, 3, &value));
  EXPECT_EQ(value, 300u);
  EXPECT_TRUE(map->GetExtension(abc, 3, 2, &value));
  EXPECT_EQ(value, 300u);
  uint64_t values[3] = {0, 0, 0};
  int longest = 0;
  EXPECT_TRUE(map->GetAllAffixes(abc, 3, values, &longest));
  EXPECT_EQ(longest, 3);
  EXPECT_THAT(values, ::testing::ElementsAre(100, 200, 300));
  // The walk stops at the first absent suffix: (x, b, c) is not stored.
  value = 7;
  EXPECT_FALSE(map->GetValue(xbc, 3, &value));
  EXPECT_EQ(value, 7u);
}

TEST(StructuredMapTest, AnImplicitValueTableServesEveryLength) {
  StructuredMapOptions options =
      Options(StructuredParams::Affix, StructuredParams::Reverse, 0);
  options.implicit_values = 256;
  const std::vector<SequenceValue> entries = {
      {{kA, kB, kC}, 255}, {{kB, kC}, 0}, {{kC}, 17}};
  const StructuredMapImage image = Build(entries, options);
  EXPECT_EQ(image.num_value_tables, 1);
  ASSERT_EQ(image.sets.size(), 3u);
  EXPECT_FALSE(image.sets[0].value_table.empty());
  EXPECT_TRUE(image.sets[1].value_table.empty());
  // Every code of the table is possible: 8-bit codes.
  EXPECT_EQ(image.sets[2].tables[0].max_code, 255u);
  std::unique_ptr<Map> map = Load(Write(image));
  ASSERT_NE(map, nullptr);
  for (const SequenceValue& entry : entries) {
    uint64_t value = 1;
    EXPECT_TRUE(map->GetValue(entry.first.data(),
                              static_cast<int>(entry.first.size()), &value));
    EXPECT_EQ(value, entry.second);
  }
  options.implicit_values = 255;
  MTRandom rnd(5);
  EXPECT_FALSE(BuildStructuredMap(entries, options, &rnd).ok());
}

TEST(StructuredMapTest, KeysOutsideTheLengthsAnswerFalseWithoutOutput) {
  std::unique_ptr<Map> map = Load(Write(Build(
      SuffixClosed(),
      Options(StructuredParams::Affix, StructuredParams::Reverse, 4))));
  ASSERT_NE(map, nullptr);
  // Longer than max_key_len: the whole key is refused, but the affix walk
  // looks at the first three positions (the newest three words).
  const uint32_t xabc[] = {kX, kA, kB, kC};
  uint64_t value = 5;
  int found = -1;
  EXPECT_FALSE(map->GetValue(xabc, 4, &value));
  EXPECT_TRUE(map->GetLongestAffix(xabc, 4, &value, &found));
  EXPECT_EQ(value, 300u);
  EXPECT_EQ(found, 3);
  value = 5;
  found = -1;
  EXPECT_FALSE(map->GetLongestAffix(xabc, 0, &value, &found));
  EXPECT_FALSE(map->GetLongestExtension(xabc, 33, 0, &value, &found));
  EXPECT_EQ(value, 5u);
  EXPECT_EQ(found, -1);
}

TEST(StructuredMapTest, EveryClassAnswersItsStoredKeys) {
  // Prefix- and suffix-closed, codes not rising along the affixes (the
  // bounded promise holds for both directions).
  const std::vector<SequenceValue> entries = {
      {{kA}, 9}, {{kB}, 9}, {{kA, kB}, 5}, {{kB, kA}, 5}, {{kA, kB, kA}, 1}};
  for (int constraint : {0, 1, 2}) {
    for (int direction : {0, 1}) {
      for (int table_type : {0, 2, 4}) {
        // Unary Bloom filters may answer a larger code unless bounded.
        if (table_type == 2 && constraint != StructuredParams::Bounded) {
          continue;
        }
        SCOPED_TRACE(testing::Message() << constraint << " " << direction
                                        << " " << table_type);
        StructuredMapOptions options =
            Options(constraint, direction, table_type);
        options.shared_value_table = table_type == 2;
        std::unique_ptr<Map> map = Load(Write(Build(entries, options)));
        ASSERT_NE(map, nullptr);
        for (const SequenceValue& entry : entries) {
          const int len = static_cast<int>(entry.first.size());
          uint64_t value = 0;
          EXPECT_TRUE(map->GetValue(entry.first.data(), len, &value));
          EXPECT_EQ(value, entry.second);
          int found = 0;
          EXPECT_TRUE(
              map->GetLongestAffix(entry.first.data(), len, &value, &found));
          EXPECT_EQ(found, len);
          EXPECT_EQ(value, entry.second);
          uint64_t values[3];
          int longest = 0;
          EXPECT_TRUE(
              map->GetAllAffixes(entry.first.data(), len, values, &longest));
          EXPECT_EQ(longest, len);
          EXPECT_EQ(values[len - 1], entry.second);
        }
        if (constraint == StructuredParams::Bounded) {
          const auto* bounded = dynamic_cast<
              const BoundedMap<uint32_t, uint64_t, OfflineNGramHash,
                               ForwardIter<uint32_t>>*>(map.get());
          const auto* bounded_reverse = dynamic_cast<
              const BoundedMap<uint32_t, uint64_t, OfflineNGramHash,
                               ReverseIter<uint32_t>>*>(map.get());
          const uint32_t aba[] = {kA, kB, kA};
          uint64_t value = 0;
          int found = 0;
          ASSERT_TRUE(bounded != nullptr || bounded_reverse != nullptr);
          EXPECT_TRUE(bounded != nullptr
                          ? bounded->GetLongestExtensions(aba, 3, 1, &value,
                                                          &found)
                          : bounded_reverse->GetLongestExtensions(
                                aba, 3, 1, &value, &found));
          EXPECT_EQ(found, 3);
          EXPECT_EQ(value, 1u);
        }
      }
    }
  }
}

TEST(StructuredMapTest, OneValueTableIsSharedByEverySet) {
  StructuredMapOptions options =
      Options(StructuredParams::Affix, StructuredParams::Reverse, 4);
  options.shared_value_table = true;
  StructuredMapImage image = Build(SuffixClosed(), options);
  ASSERT_EQ(image.sets.size(), 3u);
  EXPECT_FALSE(image.sets[0].value_table.empty());
  EXPECT_TRUE(image.sets[1].value_table.empty());
  std::unique_ptr<Map> map = Load(Write(image));
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->num_value_tables(), 1);
  EXPECT_EQ(map->value_table(1), map->value_table(3));

  // Two tables for three sets: neither shared nor one per set.
  image.num_value_tables = 2;
  image.sets[1].value_table = image.sets[0].value_table;
  absl::CaptureLogSink capture;
  EXPECT_EQ(Load(Write(image)), nullptr);
  EXPECT_THAT(Warnings(capture), Contains("Wrong number of ValueTables: 2"));
}

TEST(StructuredMapTest, BadCountsAndSetIndicesGiveNoMap) {
  const StructuredMapImage good = Build(
      SuffixClosed(),
      Options(StructuredParams::Affix, StructuredParams::Reverse, 4));
  struct Case {
    const char* name;
    void (*change)(StructuredMapImage*);
    const char* warning;
  };
  const Case cases[] = {
      {"no value table", [](StructuredMapImage* m) { m->num_value_tables = 0; },
       "We must have at least one value table."},
      {"more value tables than lengths",
       [](StructuredMapImage* m) { m->num_value_tables = 4; },
       "We can have at most one value table per key length."},
      {"set index past the lengths",
       [](StructuredMapImage* m) { m->sets[2].set_index = 3; },
       "Invalid set_index: 3"},
      {"negative set index",
       [](StructuredMapImage* m) { m->sets[0].set_index = -1; },
       "Invalid set_index: -1"},
      {"repeated set index",
       [](StructuredMapImage* m) { m->sets[1].set_index = 0; },
       "Repeated set_index: 0"},
      {"no approximate container",
       [](StructuredMapImage* m) { m->params.set_max_key_len(0); },
       "Invalid StructuredParams."},
      {"unknown constraint",
       [](StructuredMapImage* m) { m->params.set_constraint(3); },
       "Unrecognized constraint type."},
      {"unknown direction",
       [](StructuredMapImage* m) { m->params.set_direction(2); },
       "Unrecognized direction."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StructuredMapImage image = good;
    c.change(&image);
    absl::CaptureLogSink capture;
    EXPECT_EQ(Load(Write(image)), nullptr);
    bool named = false;
    for (const std::string& warning : Warnings(capture)) {
      named |= warning.find(c.warning) != std::string::npos;
    }
    EXPECT_TRUE(named);
  }
}

TEST(StructuredMapTest, AStoredBoundedMapReadAsAffixBecomesAnAffixMap) {
  for (int direction : {0, 1}) {
    std::unique_ptr<Map> map =
        Load(Write(Build(SuffixClosed(),
                         Options(StructuredParams::Bounded, direction, 4))),
             StructuredParams::Affix, true);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->params().constraint(), StructuredParams::Affix);
    if (direction == StructuredParams::Forward) {
      EXPECT_NE((dynamic_cast<PrefixMap<uint32_t, uint64_t, OfflineNGramHash>*>(
                    map.get())),
                nullptr);
    } else {
      EXPECT_NE((dynamic_cast<SuffixMap<uint32_t, uint64_t, OfflineNGramHash>*>(
                    map.get())),
                nullptr);
    }
  }
}

TEST(StructuredMapTest, IncreaseFalsePosRateNeedsAShiftPerLength) {
  absl::FlagSaver saver;
  const std::string bytes = Write(Build(
      SuffixClosed(),
      Options(StructuredParams::Affix, StructuredParams::Reverse, 0)));
  absl::SetFlag(&FLAGS_increase_false_pos_rate, "1,1");
  absl::CaptureLogSink capture;
  EXPECT_EQ(Load(bytes), nullptr);
  EXPECT_THAT(Warnings(capture),
              Contains(HasSubstr("Wrong num. of entries for increase_false_pos_rate")));
  absl::SetFlag(&FLAGS_increase_false_pos_rate, "");
  EXPECT_NE(Load(bytes), nullptr);
}

TEST(StructuredMapTest, EveryTruncationFailsCleanly) {
  for (int padding_factor : {1, 8}) {
    const std::string bytes =
        Write(Build(SuffixClosed(),
                    Options(StructuredParams::Affix, StructuredParams::Reverse,
                            0)),
              padding_factor);
    ASSERT_NE(Load(bytes, 0, false, padding_factor), nullptr);
    for (size_t size = 0; size < bytes.size(); ++size) {
      const ExactCopy copy(bytes.substr(0, size));
      MemReader reader(copy.data(), copy.size());
      EXPECT_EQ(Map::GetStructuredMap(&reader, padding_factor, 0, false),
                nullptr)
          << size;
    }
  }
}

}  // namespace
}  // namespace nlp
