#include "i18n/input/engine/hmm/internal/storage/minimal_perfect_hash.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/storage/darts_clone_trie_testing.h"
#include "i18n/input/engine/lib/internal/model_bytes_testing.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using darts_clone_trie_testing::BuildMinimalPerfectHash;
using engine_testing::ChunkOfBytes;
using engine_testing::StoredBytes;

std::vector<std::string> NumberedKeys(int count) {
  std::vector<std::string> keys;
  for (int i = 0; i < count; ++i) keys.push_back("key" + std::to_string(i * 7919));
  return keys;
}

uint32_t HashOf(const MinimalPerfectHash& hash, const std::string& key) {
  return hash.GetMinimalPerfectHash(key.data(), key.size());
}

TEST(MinimalPerfectHashTest, NumbersEachKeyOnceAndTheSameAfterLoading) {
  for (int count : {1, 2, 1000, 100000}) {
    SCOPED_TRACE(count);
    const std::vector<std::string> keys = NumberedKeys(count);
    const std::unique_ptr<MinimalPerfectHash> built = BuildMinimalPerfectHash(keys);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->Size(), static_cast<size_t>(count));

    const std::string stored = StoredBytes(*built);
    ASSERT_EQ(stored.size(), built->GetSerializedSizeInBytes());
    MinimalPerfectHash loaded;
    ASSERT_EQ(loaded.Load(ChunkOfBytes(stored)), stored.size());
    EXPECT_EQ(loaded.Size(), static_cast<size_t>(count));

    std::vector<bool> seen(count, false);
    for (const std::string& key : keys) {
      const uint32_t id = HashOf(loaded, key);
      ASSERT_LT(id, static_cast<uint32_t>(count));
      ASSERT_FALSE(seen[id]) << key;
      seen[id] = true;
      ASSERT_EQ(HashOf(*built, key), id);
    }
    // Again, in another order: nothing carries over between questions.
    for (int i = count - 1; i >= 0; i -= 97) {
      ASSERT_EQ(HashOf(loaded, keys[i]), HashOf(*built, keys[i]));
    }
    // A key outside the set gets some number up to N.
    EXPECT_LE(HashOf(loaded, "not a key"), static_cast<uint32_t>(count));
  }
}

TEST(MinimalPerfectHashTest, RefusesShortOrUncoveringBlocksAndThenAnswersZero) {
  const std::vector<std::string> keys = NumberedKeys(50);
  const std::unique_ptr<MinimalPerfectHash> built = BuildMinimalPerfectHash(keys);
  ASSERT_NE(built, nullptr);
  const std::string stored = StoredBytes(*built);
  std::string more_vertices = stored;
  const uint32_t n = 1000;  // 2000 vertices, the vectors hold 202 bits
  std::memcpy(&more_vertices[8], &n, 4);

  const std::string kDamaged[] = {stored.substr(0, 15), stored.substr(0, 16),
                                  stored.substr(0, stored.size() - 8),
                                  more_vertices};
  for (const std::string& bytes : kDamaged) {
    MinimalPerfectHash hash;
    ASSERT_EQ(hash.Load(ChunkOfBytes(stored)), stored.size());
    EXPECT_EQ(hash.Load(ChunkOfBytes(bytes)), 0u) << bytes.size();
    EXPECT_EQ(hash.Size(), 0u);
    EXPECT_EQ(hash.GetSerializedSizeInBytes(), 0u);
    EXPECT_EQ(HashOf(hash, keys[3]), 0u);
    EXPECT_EQ(StoredBytes(hash), "");
  }
}

TEST(MinimalPerfectHashTest, ADamagedRankIndexStillAnswersWithinN) {
  const std::vector<std::string> keys = NumberedKeys(50);
  const std::unique_ptr<MinimalPerfectHash> built = BuildMinimalPerfectHash(keys);
  ASSERT_NE(built, nullptr);
  std::string stored = StoredBytes(*built);
  // After the 16-byte head: g behind its 8-byte length, then used behind
  // its own; used's image opens with its units, then size and 1-count,
  // then the rank entries, each opening with its absolute count.
  uint64_t g_length = 0;
  std::memcpy(&g_length, stored.data() + 16, 8);
  const size_t used_image = 16 + 8 + g_length + (8 - g_length % 8) % 8 + 8;
  uint64_t units_bytes = 0;
  std::memcpy(&units_bytes, stored.data() + used_image, 8);
  const uint32_t huge = 0x7FFFFFFF;
  std::memcpy(&stored[used_image + 8 + units_bytes + 8 + 8], &huge, 4);
  MinimalPerfectHash damaged;
  ASSERT_EQ(damaged.Load(ChunkOfBytes(stored)), stored.size());
  for (const std::string& key : keys) {
    EXPECT_LE(HashOf(damaged, key), 50u) << key;
  }
}

TEST(MinimalPerfectHashTest, AnEmptyKeySetAnswersZeroWithoutDividing) {
  const std::unique_ptr<MinimalPerfectHash> built = BuildMinimalPerfectHash({});
  ASSERT_NE(built, nullptr);
  MinimalPerfectHash loaded;
  const std::string stored = StoredBytes(*built);
  ASSERT_EQ(loaded.Load(ChunkOfBytes(stored)), stored.size());
  EXPECT_EQ(loaded.Size(), 0u);
  EXPECT_EQ(HashOf(loaded, "anything"), 0u);
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
