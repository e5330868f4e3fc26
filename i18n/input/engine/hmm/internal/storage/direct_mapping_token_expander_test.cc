#include "i18n/input/engine/hmm/internal/storage/direct_mapping_token_expander.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "absl/status/status.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/storage/data_model_utils.h"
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
using token_expander_testing::DirectMappingTables;
using token_expander_testing::ExpanderIteratorPtr;
using token_expander_testing::ExpandToken;
using token_expander_testing::Expansion;
using token_expander_testing::MakeDirectMappingExpander;
using token_expander_testing::TestExpanderOptions;
using token_expander_testing::TestToken;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Keys 10 to 14 at positions 0 to 4, 20 and 21 at 5 and 6, 30 at 7; the
// targets are 100 + position.
DirectMappingTables RunTables() {
  DirectMappingTables tables;
  tables.key_ids = {10, 20, 30};
  tables.start_positions = {0, 5, 7};
  tables.target_ids = {100, 101, 102, 103, 104, 105, 106, 107};
  tables.score_bytes = std::string("\x00\x33\xFF\x01\x02\x03\x04\x05", 8);
  tables.is_secondary_index.assign(8, false);
  return tables;
}

// Key 1 is a secondary index (score byte 3, target entry 40) to the
// expansions at 40, 41 and 42, with score bytes 0, 51 and 255.
DirectMappingTables SecondaryTables() {
  DirectMappingTables tables;
  tables.key_ids = {1};
  tables.start_positions = {0};
  tables.target_ids.assign(43, 0);
  tables.target_ids[0] = 40;
  tables.target_ids[40] = 400;
  tables.target_ids[41] = 401;
  tables.target_ids[42] = 402;
  tables.score_bytes.assign(43, '\0');
  tables.score_bytes[0] = 3;
  tables.score_bytes[41] = 51;
  tables.score_bytes[42] = static_cast<char>(255);
  tables.is_secondary_index.assign(43, false);
  tables.is_secondary_index[0] = true;
  return tables;
}

TEST(DirectMappingTokenExpanderTest, FindsKeysInsideTheRunOfTheirEntry) {
  const auto expander = MakeDirectMappingExpander(RunTables());
  struct Case {
    uint64_t token_id;
    bool found;
    size_t position;
  };
  const Case cases[] = {
      {12, true, 2}, {15, false, 0}, {20, true, 5}, {21, true, 6},
      {30, true, 7}, {31, false, 0}, {9, false, 0}, {10, true, 0},
      // Only the low 21 bits are the key.
      {(uint64_t{5} << 29) | (uint64_t{1} << 21) | 12, true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.token_id);
    size_t position = 99;
    uint32_t count = 99;
    EXPECT_EQ(expander->FindByTokenId(c.token_id, &position, &count), c.found);
    if (c.found) {
      EXPECT_EQ(position, c.position);
      EXPECT_EQ(count, 1u);
    }
  }
}

TEST(DirectMappingTokenExpanderTest, ProducesTargetsWithDecodedScores) {
  const auto expander =
      MakeDirectMappingExpander(SecondaryTables(), {proto::FUZZY, 9, -1});
  EXPECT_EQ(expander->GetExpansionType(), proto::FUZZY);
  ExpanderIteratorPtr iterator(expander->GetIterator());
  const std::vector<Expansion> expansions =
      ExpandToken(iterator.get(), TestToken(1));
  EXPECT_THAT(expansions, ElementsAre(Expansion{400, 9, -0.0f},
                                      Expansion{401, 9, -4.0f},
                                      Expansion{402, 9, -20.0f}));
  ASSERT_EQ(expansions.size(), 3u);
  EXPECT_TRUE(std::signbit(expansions[0].score));

  // Ids sharing their low 21 bits share the expansions.
  EXPECT_EQ(ExpandToken(iterator.get(), TestToken((uint64_t{1} << 30) | 1)),
            expansions);

  // A table expansion writes only the id and the language.
  TokenValue value = TestToken(1);
  value.encoded_string = "kept";
  value.partial_match = true;
  ASSERT_TRUE(iterator->Reset(TestToken(1)));
  float score = 1;
  ASSERT_TRUE(iterator->Get(&value, &score));
  EXPECT_EQ(value.token_id, 400u);
  EXPECT_EQ(value.encoded_string, "kept");
  EXPECT_TRUE(value.partial_match);

  uint64_t target = 0;
  uint32_t code = 0;
  EXPECT_TRUE(expander->GetExpansionByPosition(0, &target, &code));
  EXPECT_EQ(target, 40u);
  EXPECT_EQ(code, 3u);
  EXPECT_FALSE(expander->GetExpansionByPosition(43, &target, &code));
}

TEST(DirectMappingTokenExpanderTest, PassesUnmappedTokensThroughWhenAsked) {
  for (const bool pass_through : {false, true}) {
    SCOPED_TRACE(pass_through);
    const auto expander = MakeDirectMappingExpander(
        RunTables(), {proto::INITIAL, 26, -1, pass_through});
    ExpanderIteratorPtr iterator(expander->GetIterator());
    TokenValue source = TestToken(15, 9);
    source.encoded_string = "src";
    source.partial_match = true;
    ASSERT_TRUE(iterator->Reset(source));
    if (!pass_through) {
      EXPECT_TRUE(iterator->Done());
      continue;
    }
    TokenValue value;
    float score = 1;
    ASSERT_TRUE(iterator->Get(&value, &score));
    EXPECT_EQ(value.token_id, 15u);
    EXPECT_EQ(value.language, 9);
    EXPECT_EQ(value.encoded_string, "src");
    EXPECT_TRUE(value.partial_match);
    EXPECT_EQ(score, 0.0f);
    iterator->Next();
    EXPECT_TRUE(iterator->Done());
  }
}

TEST(DirectMappingTokenExpanderTest, FiltersByCategoryAndLanguage) {
  struct Case {
    int category;
    int language_id;
    uint64_t token_id;
    int16_t language;
    bool taken;
  };
  const uint64_t category_two = (uint64_t{2} << 29) | 12;
  const Case cases[] = {
      {1, 26, category_two, 26, false}, {-1, 26, category_two, 26, true},
      {2, 26, category_two, 26, true},  {-1, 26, 12, 9, true},
      {-1, 0, 12, 9, false},            {-1, 9, 12, 9, true},
      {-1, 0, 12, 26, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.category << " " << c.language_id
                                    << " " << c.token_id << " " << c.language);
    const auto expander = MakeDirectMappingExpander(
        RunTables(), {proto::INITIAL, c.language_id, c.category, true});
    ExpanderIteratorPtr iterator(expander->GetIterator());
    bool taken = false;
    const std::vector<Expansion> expansions =
        ExpandToken(iterator.get(), TestToken(c.token_id, c.language), &taken);
    EXPECT_EQ(taken, c.taken);
    EXPECT_EQ(expansions.size(), c.taken ? 1u : 0u);
  }
}

TEST(DirectMappingTokenExpanderTest, UnloadedExpanderAnswersNothing) {
  DirectMappingTokenExpander expander;
  EXPECT_EQ(expander.GetIterator(), nullptr);
  EXPECT_EQ(expander.GetExpansionType(), proto::UNDEFINED);
  EXPECT_EQ(expander.GetSerializedSizeInBytes(), 0u);
  EXPECT_EQ(StoredBytes(expander), "");
  size_t position = 0;
  uint32_t count = 0;
  EXPECT_FALSE(expander.FindByTokenId(10, &position, &count));
  EXPECT_FALSE(expander.UpdatePosition(&position, &count));
  EXPECT_FALSE(expander.GetExpansionByPosition(0, nullptr, nullptr));
}

TEST(DirectMappingTokenExpanderTest, StoredFormReloadsByItsNameHeader) {
  const auto expander = MakeDirectMappingExpander(
      SecondaryTables(), {proto::REVERSE_INITIAL, 9, 3, true});
  const std::string stored = StoredBytes(*expander);
  EXPECT_EQ(stored.size(), expander->GetSerializedSizeInBytes());

  DirectMappingTokenExpander reloaded;
  const absl::StatusOr<size_t> used =
      reloaded.LoadFromMemoryChunk(ChunkOfBytes(stored), "");
  ASSERT_TRUE(used.ok()) << used.status();
  EXPECT_EQ(*used, stored.size());
  EXPECT_EQ(StoredBytes(reloaded), stored);
  EXPECT_EQ(reloaded.metadata().category(), 3);
  for (size_t limit = 0; limit < stored.size(); ++limit) {
    storage_testing::RefusingPersister refusing(limit);
    EXPECT_FALSE(expander->Persist(&refusing)) << limit;
  }
  EXPECT_FALSE(expander->Persist(nullptr));
  EXPECT_TRUE(reloaded.metadata().pass_through_unmapped());

  size_t consumed = 0;
  std::unique_ptr<DataModelInterface> model(
      storage_utils::CreateModelWithNameHeader(
          ChunkOfBytes(token_expander_testing::ExpanderBytesWithNameHeader(
              *expander)),
          "", &consumed));
  auto* created = dynamic_cast<DirectMappingTokenExpander*>(model.get());
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(created->GetExpansionType(), proto::REVERSE_INITIAL);
  ExpanderIteratorPtr iterator(created->GetIterator());
  EXPECT_THAT(ExpandToken(iterator.get(), TestToken((uint64_t{3} << 29) | 1)),
              ElementsAre(Expansion{400, 9, -0.0f}, Expansion{401, 9, -4.0f},
                          Expansion{402, 9, -20.0f}));
}

TEST(DirectMappingTokenExpanderTest, RefusesCutChunksAndKeepsWhatItHad) {
  const DirectMappingTables tables = RunTables();
  const auto expander = MakeDirectMappingExpander(tables);
  const std::string stored = StoredBytes(*expander);
  const size_t metadata_end = buffer_utils::PaddedSize(
      4 + expander->metadata().ByteSizeLong(), 8);
  const size_t keys_end =
      metadata_end + FlatVector<64>(tables.key_ids).GetSerializedSizeInBytes();
  const size_t starts_end =
      keys_end +
      FlatVector<32>(tables.start_positions).GetSerializedSizeInBytes();
  const size_t targets_end =
      starts_end + FlatVector<64>(tables.target_ids).GetSerializedSizeInBytes();
  const size_t scores_end = targets_end + 8 + 8;
  ASSERT_EQ(stored.size(), scores_end + 4 + 8);
  struct Case {
    size_t size;
    const char* message;
  };
  const Case cases[] = {
      {3, "Failed to load the meta data table."},
      {metadata_end - 1, "Failed to load the meta data table."},
      {keys_end - 1, "Failed to load the key ids table."},
      {starts_end - 1, "Failed to load the start position table."},
      {targets_end - 1, "Failed to load the target id table."},
      {scores_end - 1, "Failed to load expansion score table."},
      {scores_end + 3, "Failed to load the is_secondary_index size."},
      {stored.size() - 1, "Failed to load the is_secondary_index_"},
  };
  // Loaded from the secondary tables first, so that a failed load shows.
  auto loaded = MakeDirectMappingExpander(SecondaryTables());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    const absl::StatusOr<size_t> used = loaded->LoadFromMemoryChunk(
        ChunkOfBytes(stored.substr(0, c.size)), "");
    EXPECT_EQ(used.status(),
              absl::InternalError(std::string("[DirectMappingTokenExpander] ") +
                                  c.message));
    ExpanderIteratorPtr iterator(loaded->GetIterator());
    EXPECT_EQ(ExpandToken(iterator.get(), TestToken(1)).size(), 3u);
  }

  // A second load replaces the flags.
  ASSERT_TRUE(loaded->LoadFromMemoryChunk(ChunkOfBytes(stored), "").ok());
  ASSERT_TRUE(loaded->LoadFromMemoryChunk(ChunkOfBytes(stored), "").ok());
  EXPECT_EQ(StoredBytes(*loaded), stored);
}

// Data that breaks the tables' invariants: a key's position, or the run a
// secondary index leads to, outside the targets, the scores or the flags.
TEST(DirectMappingTokenExpanderTest, PositionsOutsideTheTablesAreNotFound) {
  struct Case {
    const char* name;
    void (*damage)(DirectMappingTables*);
  };
  const Case cases[] = {
      {"secondary start past the tables",
       [](DirectMappingTables* t) { t->target_ids[0] = 1000; }},
      {"secondary run past the tables",
       [](DirectMappingTables* t) { t->score_bytes[0] = 4; }},
      {"secondary run past the scores",
       [](DirectMappingTables* t) { t->score_bytes.resize(42); }},
      {"start past the flags",
       [](DirectMappingTables* t) { t->is_secondary_index.clear(); }},
      {"start past the targets",
       [](DirectMappingTables* t) { t->start_positions[0] = 43; }},
      {"no start entry", [](DirectMappingTables* t) {
         t->start_positions.clear();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DirectMappingTables tables = SecondaryTables();
    c.damage(&tables);
    const auto built = MakeDirectMappingExpander(tables);
    DirectMappingTokenExpander stored;
    ASSERT_TRUE(
        stored.LoadFromMemoryChunk(ChunkOfBytes(StoredBytes(*built)), "").ok());
    for (const DirectMappingTokenExpander* expander : {built.get(), &stored}) {
      size_t position = 0;
      uint32_t count = 0;
      EXPECT_FALSE(expander->FindByTokenId(1, &position, &count));
      ExpanderIteratorPtr iterator(expander->GetIterator());
      bool taken = false;
      EXPECT_THAT(ExpandToken(iterator.get(), TestToken(1), &taken), IsEmpty());
      EXPECT_TRUE(taken);
    }
  }
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
