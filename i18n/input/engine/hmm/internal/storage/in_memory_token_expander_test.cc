#include "i18n/input/engine/hmm/internal/storage/in_memory_token_expander.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/status/status.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/storage/flat_vector.h"
#include "i18n/input/engine/hmm/internal/storage/storage_testing.h"
#include "i18n/input/engine/hmm/internal/storage/token_expander_testing.h"
#include "i18n/input/engine/lib/internal/buffer_utils.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using storage_testing::ChunkOfBytes;
using storage_testing::StoredBytes;
using token_expander_testing::ExpanderIteratorPtr;
using token_expander_testing::ExpandToken;
using token_expander_testing::Expansion;
using token_expander_testing::MakeInMemoryExpander;
using token_expander_testing::TestToken;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Entry = TokenExpanderBuilderInterface::Entry;

std::vector<uint64_t> TargetsOf(const InMemoryTokenExpander& expander) {
  std::vector<uint64_t> targets;
  for (uint32_t i = 0; i < expander.target_ids()->size(); ++i) {
    targets.push_back(expander.target_ids()->at(i));
  }
  return targets;
}

std::unique_ptr<InMemoryTokenExpander> Reloaded(
    const InMemoryTokenExpander& expander) {
  const std::string stored = StoredBytes(expander);
  auto reloaded = std::make_unique<InMemoryTokenExpander>();
  const absl::StatusOr<size_t> used =
      reloaded->LoadFromMemoryChunk(ChunkOfBytes(stored), "");
  EXPECT_TRUE(used.ok()) << used.status();
  if (used.ok()) EXPECT_EQ(*used, stored.size());
  return reloaded;
}

// The table as built and as reloaded from what it stores.
void ExpectTable(const InMemoryTokenExpander& expander,
                 const InMemoryTokenExpander::Ranges& ranges,
                 const std::vector<uint64_t>& targets,
                 const std::vector<float>& scores) {
  EXPECT_EQ(expander.ranges(), ranges);
  EXPECT_EQ(TargetsOf(expander), targets);
  EXPECT_EQ(expander.scores(), scores);
  const std::unique_ptr<InMemoryTokenExpander> reloaded = Reloaded(expander);
  EXPECT_EQ(reloaded->ranges(), ranges);
  EXPECT_EQ(TargetsOf(*reloaded), targets);
  EXPECT_EQ(reloaded->scores(), scores);
}

TEST(InMemoryTokenExpanderTest, BuildsRangesInSourceOrder) {
  const auto expander = MakeInMemoryExpander(
      {{7, {70, 71}, {-1, -2}}, {5, {50}, {-3}}}, {proto::FUZZY, 9, 0});
  ExpectTable(*expander, {{5, {0, 0}}, {7, {1, 2}}}, {50, 70, 71},
              {-3, -1, -2});
  EXPECT_EQ(expander->GetExpansionType(), proto::FUZZY);
  ExpanderIteratorPtr iterator(expander->GetIterator());
  EXPECT_THAT(ExpandToken(iterator.get(), TestToken(7)),
              ElementsAre(Expansion{70, 9, -1}, Expansion{71, 9, -2}));
  // The whole id is the source: the low 21 bits alone are another token.
  EXPECT_THAT(ExpandToken(iterator.get(), TestToken((uint64_t{1} << 21) | 7)),
              IsEmpty());
}

TEST(InMemoryTokenExpanderTest, DropsEntriesWhoseScoresDoNotMatch) {
  absl::CaptureLogSink capture;
  const auto expander = MakeInMemoryExpander(
      {{3, {30, 31}, {-1}}, {4, {40}, {-4}}, {5, {50, 51}, {-5, -6}}});
  EXPECT_THAT(capture.Messages(),
              Contains("The numbers of TO IDs and conditional scores are not "
                       "same."));
  ExpectTable(*expander, {{4, {0, 0}}, {5, {1, 2}}}, {40, 50, 51},
              {-4, -5, -6});
}

TEST(InMemoryTokenExpanderTest, MergesEntriesOfOneSource) {
  const auto expander = MakeInMemoryExpander(
      {{9, {90}, {-1}}, {2, {}, {}}, {9, {91, 92}, {-2, -3}}, {2, {20}, {-4}}});
  ExpectTable(*expander, {{2, {0, 0}}, {9, {1, 3}}}, {20, 90, 91, 92},
              {-4, -1, -2, -3});
}

TEST(InMemoryTokenExpanderTest, SourceWithoutTargetsIsDoneAtOnce) {
  const auto expander =
      MakeInMemoryExpander({{8, {}, {}}}, {proto::INITIAL, 26, -1, true});
  ExpanderIteratorPtr iterator(expander->GetIterator());
  EXPECT_TRUE(iterator->Reset(TestToken(8)));
  EXPECT_TRUE(iterator->Done());
  EXPECT_FALSE(iterator->Get(nullptr, nullptr));
  ExpectTable(*expander, {{8, {0, -1}}}, {}, {});
}

TEST(InMemoryTokenExpanderTest, PassesUnmappedTokensThroughWhenAsked) {
  for (const bool pass_through : {false, true}) {
    SCOPED_TRACE(pass_through);
    const auto expander = MakeInMemoryExpander(
        {{7, {70}, {-1}}}, {proto::INITIAL, 26, -1, pass_through});
    ExpanderIteratorPtr iterator(expander->GetIterator());
    ASSERT_TRUE(iterator->Reset(TestToken(6, 9)));
    if (!pass_through) {
      EXPECT_TRUE(iterator->Done());
      continue;
    }
    TokenValue value;
    value.encoded_string = "stale";
    value.partial_match = true;
    float score = 1;
    ASSERT_TRUE(iterator->Get(&value, &score));
    EXPECT_EQ(value.token_id, 6u);
    EXPECT_EQ(value.language, 9);
    EXPECT_EQ(value.encoded_string, "");
    EXPECT_TRUE(value.partial_match);
    EXPECT_EQ(score, 0.0f);
    iterator->Next();
    EXPECT_TRUE(iterator->Done());

    // A table expansion takes the metadata's language.
    EXPECT_THAT(ExpandToken(iterator.get(), TestToken(7, 9)),
                ElementsAre(Expansion{70, 26, -1}));
  }
}

TEST(InMemoryTokenExpanderTest, StoresAllButTheScorePaddingOrNothing) {
  for (const size_t targets : {1, 2}) {
    SCOPED_TRACE(targets);
    Entry entry{4, {}, {}};
    for (size_t i = 0; i < targets; ++i) {
      entry.to_ids.push_back(40 + i);
      entry.conditional_scores.push_back(-1.5f * i);
    }
    const auto expander = MakeInMemoryExpander({entry});
    const std::string stored = StoredBytes(*expander);
    EXPECT_EQ(stored.size(),
              expander->GetSerializedSizeInBytes() - (targets % 2) * 4);
    for (size_t limit = 0; limit < stored.size(); ++limit) {
      storage_testing::RefusingPersister refusing(limit);
      EXPECT_FALSE(expander->Persist(&refusing)) << limit;
    }
    EXPECT_FALSE(expander->Persist(nullptr));
  }
}

TEST(InMemoryTokenExpanderTest, UnloadedExpanderStoresNothing) {
  InMemoryTokenExpander expander;
  EXPECT_EQ(expander.GetExpansionType(), proto::UNDEFINED);
  EXPECT_EQ(expander.GetSerializedSizeInBytes(), 0u);
  EXPECT_EQ(StoredBytes(expander), "");
  ExpanderIteratorPtr iterator(expander.GetIterator());
  ASSERT_NE(iterator, nullptr);
  EXPECT_TRUE(iterator->Reset(TestToken(0)));
  EXPECT_TRUE(iterator->Done());
}

TEST(InMemoryTokenExpanderTest, RefusesShortOrInconsistentTables) {
  const auto expander =
      MakeInMemoryExpander({{7, {70, 71}, {-1, -2}}, {5, {50}, {-3}}});
  const std::string stored = StoredBytes(*expander);
  const size_t metadata_end = buffer_utils::PaddedSize(
      4 + expander->metadata().ByteSizeLong(), 8);
  const size_t sources_start = metadata_end + 8;
  const size_t counts_start =
      sources_start + FlatVector<64>(std::vector<uint64_t>{5, 7})
                          .GetSerializedSizeInBytes();
  const size_t targets_start =
      counts_start + FlatVector<32>(std::vector<uint32_t>{1, 2})
                         .GetSerializedSizeInBytes();
  ASSERT_EQ(stored.size(), targets_start + 8 + 8 + 12);

  // Counts 1 and 3, or 1 and 1, for three targets; ids 7 and 5.
  std::string counts_too_many = stored;
  counts_too_many[counts_start + 8] = static_cast<char>(1 | (3 << 2));
  std::string counts_too_few = stored;
  counts_too_few[counts_start + 8] = static_cast<char>(1 | (1 << 2));
  std::string descending = stored;
  descending[sources_start + 8] = static_cast<char>(7 | (5 << 3));

  struct Case {
    std::string name;
    std::string bytes;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"3 bytes", stored.substr(0, 3), "Failed to read in the meta_data."},
      {"metadata only", stored.substr(0, metadata_end),
       "Failed to read in the number of expansions."},
      {"no counts", stored.substr(0, counts_start),
       "Failed to read in the expansion table."},
      {"cut in the scores", stored.substr(0, stored.size() - 1),
       "Failed to read in the expansion table."},
      {"counts above the targets", counts_too_many,
       "Failed to read in the expansion table."},
      {"counts below the targets", counts_too_few,
       "Failed to read in the expansion table."},
      {"descending sources", descending,
       "Failed to read in the expansion table."},
  };
  const auto loaded = MakeInMemoryExpander({{1, {10}, {-1}}}, {proto::FUZZY});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(
        loaded->LoadFromMemoryChunk(ChunkOfBytes(c.bytes), "").status(),
        absl::InternalError(std::string("[InMemoryTokenExpander] ") +
                            c.message));
    EXPECT_EQ(loaded->GetExpansionType(), proto::FUZZY);
    ExpectTable(*loaded, {{1, {0, 0}}}, {10}, {-1});
  }
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
