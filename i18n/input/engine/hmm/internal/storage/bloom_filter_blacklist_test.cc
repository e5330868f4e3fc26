#include "i18n/input/engine/hmm/internal/storage/bloom_filter_blacklist.h"

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>

#include "absl/status/status.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/storage/data_model_utils.h"
#include "i18n/input/engine/hmm/internal/storage/storage_testing.h"
#include "util/hash/fingerprint2011.h"
#include "util/task/status_matchers.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using storage_testing::ChunkOfBytes;
using storage_testing::StoredBytes;
using ::util::testing::StatusIs;

std::unique_ptr<ExistenceFilter> FilterOfWords(
    std::initializer_list<const char*> words) {
  std::unique_ptr<ExistenceFilter> filter(new ExistenceFilter);
  filter->Initialize(3, 61);
  for (const char* word : words) {
    filter->Insert(Fingerprint2011(word, std::strlen(word)));
  }
  return filter;
}

// "apple" in A, B, C; "banana" in A, D; "cherry" in A, B, D; "damson" in
// A alone; "elder" in B, C, D but not A.
std::unique_ptr<BloomFilterBlacklist> FruitBlacklist() {
  std::unique_ptr<BloomFilterBlacklist> blacklist(new BloomFilterBlacklist);
  blacklist->InitializeWithFilters(
      FilterOfWords({"apple", "banana", "cherry", "damson"}),
      FilterOfWords({"apple", "cherry", "elder"}),
      FilterOfWords({"apple", "elder"}),
      FilterOfWords({"banana", "cherry", "elder"}));
  return blacklist;
}

void ExpectFruitFlags(const BloomFilterBlacklist& blacklist) {
  const struct {
    const char* word;
    int flags;
  } kCases[] = {{"apple", 2},  {"banana", 4}, {"cherry", 5},
                {"damson", 0}, {"elder", 0},  {"fig", 0}};
  for (const auto& c : kCases) {
    EXPECT_EQ(blacklist.GetSensitiveFlag(c.word), c.flags) << c.word;
  }
}

std::string Uint32PaddedTo8(uint32_t value) {
  std::string bytes(8, '\0');
  std::memcpy(&bytes[0], &value, sizeof(value));
  return bytes;
}

TEST(BloomFilterBlacklistTest, LevelFromCOrBAndMarkFromDOfWordsInA) {
  ExpectFruitFlags(*FruitBlacklist());
  // An empty A without probes passes every word on to B, C and D.
  std::unique_ptr<ExistenceFilter> pass_all(new ExistenceFilter);
  pass_all->Initialize(0, 1);
  BloomFilterBlacklist blacklist;
  blacklist.InitializeWithFilters(std::move(pass_all), FilterOfWords({}),
                                  FilterOfWords({"elder"}),
                                  FilterOfWords({"elder"}));
  EXPECT_EQ(blacklist.GetSensitiveFlag("elder"), 6);
  EXPECT_EQ(blacklist.GetSensitiveFlag("fig"), 0);
  EXPECT_EQ(BloomFilterBlacklist().GetSensitiveFlag("apple"), 0);
}

TEST(BloomFilterBlacklistTest, PersistedBlacklistLoadsBackThroughTheRegistry) {
  const std::unique_ptr<BloomFilterBlacklist> built = FruitBlacklist();
  const std::string stored = StoredBytes(*built);
  ASSERT_EQ(stored.size(), built->GetSerializedSizeInBytes());
  EXPECT_EQ(stored.substr(0, 16),
            Uint32PaddedTo8(0xA9E26A4A) + Uint32PaddedTo8(1));

  for (const char* name : {"BloomFilterBlacklist", "PostprocesseTable"}) {
    SCOPED_TRACE(name);
    size_t consumed = 0;
    std::unique_ptr<DataModelInterface> model(
        storage_utils::CreateModelFromMemoryChunkByName(ChunkOfBytes(stored),
                                                        name, "", &consumed));
    const auto* loaded = dynamic_cast<const BloomFilterBlacklist*>(model.get());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(consumed, stored.size());
    ExpectFruitFlags(*loaded);
    EXPECT_EQ(StoredBytes(*loaded), stored);
  }
}

TEST(BloomFilterBlacklistTest, RefusedLoadKeepsTheFiltersItHad) {
  const std::string stored = StoredBytes(*FruitBlacklist());
  std::string other_magic = stored;
  other_magic[0] ^= 1;
  std::string version_2 = stored;
  version_2[8] = 2;
  // A's bit length set to 0 while it probes 3 times.
  std::string zero_bits = stored;
  std::memset(&zero_bits[24], 0, 8);
  const struct {
    std::string bytes;
    std::string message;
  } kCases[] = {
      {other_magic,
       "Failed to read and verify magic number from given memory chunk."},
      {stored.substr(0, 3),
       "Failed to read and verify magic number from given memory chunk."},
      {version_2, "Unsupported file version: 2."},
      {stored.substr(0, 8), "Unsupported file version: -1."},
      {zero_bits, "Failed to load bloom filter."},
      {stored.substr(0, stored.size() - 8), "Failed to load bloom filter."},
  };
  const std::unique_ptr<BloomFilterBlacklist> blacklist = FruitBlacklist();
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.message);
    EXPECT_THAT(blacklist->LoadFromMemoryChunk(ChunkOfBytes(c.bytes), ""),
                StatusIs(absl::StatusCode::kInvalidArgument, c.message));
    ExpectFruitFlags(*blacklist);
  }
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
