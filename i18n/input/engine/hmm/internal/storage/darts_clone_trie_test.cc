#include "i18n/input/engine/hmm/internal/storage/darts_clone_trie.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/storage/bfs_testing.h"
#include "i18n/input/engine/hmm/internal/storage/darts_clone_trie_testing.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/model_bytes_testing.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using bfs_testing::BFSIteratorPtr;
using bfs_testing::Edge;
using bfs_testing::EntriesAt;
using darts_clone_trie_testing::AssembledDartsCloneTrie;
using darts_clone_trie_testing::StoredDartsCloneTrie;
using darts_clone_trie_testing::TrieEntry;
using engine_testing::ChunkOfBytes;
using engine_testing::StoredBytes;

// "bad" ends at a leaf of value 7: a node, but not a key for exact lookups.
const std::vector<TrieEntry>& SmallEntries() {
  static const std::vector<TrieEntry>* entries = new std::vector<TrieEntry>{
      {"a", "A_", 0},  {"ab", "AB", 0}, {"abc", "AC", 0},
      {"b", "B_", 0},  {"bad", "BD", 7}, {"xx", "XX", 0},
      {"xy", "XY", 0}, {"yx", "YX", 0}, {"yy", "YY", 0}};
  return *entries;
}

std::string ValueOf(const DartsCloneTrie& trie, uint32_t id) {
  MemoryChunk value;
  if (!trie.GetValue(id, 0, &value)) return "<none>";
  return std::string(value.GetConstBasePointer(), value.GetSize());
}

template <typename Iterator>
struct Destroyer {
  void operator()(Iterator* iterator) const { iterator->Destroy(); }
};
using KeyIterator =
    std::unique_ptr<TrieInterface::Iterator, Destroyer<TrieInterface::Iterator>>;

class DartsCloneTrieTest : public ::testing::Test {
 protected:
  void SetUp() override {
    stored_ = StoredDartsCloneTrie(SmallEntries(), 2);
    ASSERT_FALSE(stored_.empty());
    ASSERT_EQ(trie_.Load(ChunkOfBytes(stored_)), stored_.size());
  }

  KeyIterator Wildcard(const std::string& wildcard,
                       const std::vector<std::string>& expansions) {
    TrieInterface::IteratorOptions options;
    options.lookup_type = TrieInterface::kWildcardMatch;
    options.wildcard = wildcard;
    options.expansions = expansions;
    return KeyIterator(trie_.GetKeyIteratorWithOptions(options));
  }

  std::string stored_;
  DartsCloneTrie trie_;
};

TEST_F(DartsCloneTrieTest, KeysGetDistinctIdsIndexingTheirValues) {
  EXPECT_EQ(trie_.GetClassName(), "DartsCloneTrie");
  EXPECT_EQ(trie_.Size(), SmallEntries().size());
  std::vector<bool> seen(trie_.Size(), false);
  for (const TrieEntry& entry : SmallEntries()) {
    uint32_t id = 0;
    if (entry.leaf_value != 0) {
      EXPECT_FALSE(trie_.ContainsKey(entry.key));
      EXPECT_FALSE(trie_.GetNodeId(entry.key, &id));
      continue;
    }
    ASSERT_TRUE(trie_.ContainsKey(entry.key)) << entry.key;
    ASSERT_TRUE(trie_.GetNodeId(entry.key, &id)) << entry.key;
    ASSERT_LT(id, trie_.Size());
    EXPECT_FALSE(seen[id]);
    seen[id] = true;
    EXPECT_EQ(ValueOf(trie_, id), entry.value);
  }
  for (const char* absent : {"", "ba", "abcd", "q"}) {
    uint32_t id = 0;
    EXPECT_FALSE(trie_.GetNodeId(absent, &id)) << absent;
  }
  EXPECT_EQ(ValueOf(trie_, trie_.Size()), "<none>");
  // The last V bytes of the value block (9 values of 2 bytes, padded to 24).
  EXPECT_EQ(ValueOf(trie_, trie_.Size() - 1),
            stored_.substr(stored_.size() - 24 + 16, 2));
}

TEST_F(DartsCloneTrieTest, OffersNeitherKeysByIdNorEditsNorPrefixSearches) {
  absl::CaptureLogSink capture;
  std::string key;
  EXPECT_FALSE(trie_.GetKey(0, &key));
  EXPECT_THAT(capture.Messages(), testing::Contains("GetKey is not supported."));
  EXPECT_EQ(trie_.Edit(), nullptr);
  EXPECT_EQ(trie_.GetKeyIterator(TrieInterface::kPrefixMatch), nullptr);
  TrieInterface::BFSIteratorOptions prefix;
  prefix.lookup_type = TrieInterface::kPrefixMatch;
  EXPECT_EQ(trie_.GetBFSIterator(prefix), nullptr);
  EXPECT_TRUE(trie_.IsValidKey("abc"));
  EXPECT_FALSE(trie_.IsValidKey(std::string("a\0b", 3)));
  EXPECT_FALSE(trie_.IsValidWildCardKey(std::string("\0", 1)));

  DartsCloneTrie empty;
  EXPECT_EQ(empty.GetKeyIterator(TrieInterface::kExactMatch), nullptr);
  EXPECT_EQ(empty.GetSerializedSizeInBytes(), 0u);
  EXPECT_FALSE(empty.ContainsKey("a"));
  EXPECT_EQ(StoredBytes(empty), "");
}

TEST_F(DartsCloneTrieTest, ExactIteratorWalksSegmentBySegment) {
  KeyIterator it(trie_.GetKeyIterator(TrieInterface::kExactMatch));
  ASSERT_NE(it, nullptr);
  EXPECT_TRUE(it->Done());
  ASSERT_TRUE(it->Push("ab"));
  EXPECT_FALSE(it->Done());
  ASSERT_TRUE(it->Push("c"));
  EXPECT_FALSE(it->Done());
  EXPECT_EQ(it->GetNumQuerySegments(), 2);
  std::string key;
  ASSERT_TRUE(it->GetKey(&key));
  EXPECT_EQ(key, "abc");
  uint32_t id = 0, expected = 0;
  ASSERT_TRUE(it->GetNodeId(&id));
  ASSERT_TRUE(trie_.GetNodeId("abc", &expected));
  EXPECT_EQ(id, expected);
  MemoryChunk value;
  ASSERT_TRUE(it->GetValue(&value));
  EXPECT_EQ(std::string(value.GetConstBasePointer(), value.GetSize()), "AC");

  // A push that leaves the trie records nothing.
  EXPECT_FALSE(it->Push("zz"));
  EXPECT_TRUE(it->Done());
  ASSERT_TRUE(it->GetKey(&key));
  EXPECT_EQ(key, "abc");

  ASSERT_TRUE(it->Pop());
  ASSERT_TRUE(it->GetKey(&key));
  EXPECT_EQ(key, "ab");
  EXPECT_TRUE(it->Done());
  EXPECT_FALSE(it->GetNodeId(&id));

  it->Reset();
  ASSERT_TRUE(it->Push("ba"));  // a path, no key
  EXPECT_TRUE(it->Done());
  ASSERT_TRUE(it->Push("d"));   // a leaf of value 7
  EXPECT_TRUE(it->Done());
  EXPECT_FALSE(it->Pop() && it->Pop() && it->Pop());
}

TEST_F(DartsCloneTrieTest, WildcardMatchesComeLastFoundFirst) {
  KeyIterator it = Wildcard("#", {"x", "y"});
  ASSERT_NE(it, nullptr);
  // The first push reaches the nodes of "y" and "x", in that order.
  ASSERT_TRUE(it->Push("#"));
  EXPECT_TRUE(it->Done());
  ASSERT_TRUE(it->Push("#"));
  std::vector<std::string> keys;
  for (; !it->Done(); it->Next()) {
    std::string key;
    ASSERT_TRUE(it->GetKey(&key));
    uint32_t id = 0, expected = 0;
    ASSERT_TRUE(it->GetNodeId(&id));
    ASSERT_TRUE(trie_.GetNodeId(key, &expected));
    EXPECT_EQ(id, expected);
    keys.push_back(key);
  }
  // x from the second frontier node, x from the first, then y likewise.
  EXPECT_THAT(keys, testing::ElementsAre("xx", "yx", "xy", "yy"));

  it->Reset();
  ASSERT_TRUE(it->Push("ba"));
  ASSERT_TRUE(it->Push("d"));  // "bad": its leaf is not 0
  EXPECT_TRUE(it->Done());
  EXPECT_FALSE(it->Push("q"));
  EXPECT_EQ(it->GetNumQuerySegments(), 2);
  EXPECT_TRUE(it->Pop());
  EXPECT_EQ(it->GetNumQuerySegments(), 1);
}

// Key, node id and value of every breadth-first entry at the vertex, each
// node id checked against the hash of the key.
std::vector<std::string> BFSEntriesWithValues(const DartsCloneTrie& trie,
                                              TrieInterface::BFSIterator* it,
                                              int vertex) {
  std::vector<std::string> entries;
  for (it->PrepareEntries(vertex); !it->Done(); it->Next()) {
    std::string key;
    uint32_t id = 0;
    MemoryChunk value;
    uint64_t value_index = 1;
    EXPECT_TRUE(it->IsKeyExactMatch());
    if (!it->GetKey(&key) || !it->GetNodeId(&id) || !it->GetValue(&value) ||
        !it->GetValueIndex(&value_index)) {
      entries.push_back("<unreadable>");
      continue;
    }
    const std::string bytes(value.GetConstBasePointer(), value.GetSize());
    EXPECT_EQ(value_index, 0u);
    EXPECT_EQ(ValueOf(trie, id), bytes);
    entries.push_back(key + "=" + bytes);
  }
  return entries;
}

TEST_F(DartsCloneTrieTest, BreadthFirstEntriesAreNodesWithLeaves) {
  BFSIteratorPtr it(trie_.GetBFSIterator(TrieInterface::BFSIteratorOptions()));
  ASSERT_NE(it, nullptr);
  // Pushed in two edges, "ab" then "c" reaches the node of "abc".
  ASSERT_TRUE(it->Add(Edge(0, 1, "ab")));
  ASSERT_TRUE(it->Add(Edge(1, 2, "c")));
  EXPECT_THAT(BFSEntriesWithValues(trie_, it.get(), 1),
              testing::ElementsAre("ab=AB"));
  EXPECT_THAT(BFSEntriesWithValues(trie_, it.get(), 2),
              testing::ElementsAre("abc=AC"));
  // "bad" ends at a leaf of value 7: no key for exact lookups, but an entry
  // here, numbered by the hash.
  ASSERT_TRUE(it->Add(Edge(2, 3, "ba")));
  EXPECT_TRUE(EntriesAt(it.get(), 3).empty());
  ASSERT_TRUE(it->Add(Edge(3, 4, "d")));
  EXPECT_THAT(BFSEntriesWithValues(trie_, it.get(), 4),
              testing::ElementsAre("bad=BD"));
  // A walk off the trie builds no status.
  EXPECT_FALSE(it->Add(Edge(4, 5, "q")));
  EXPECT_FALSE(it->PrepareEntries(5));

  DartsCloneTrie empty;
  EXPECT_EQ(empty.GetBFSIterator(TrieInterface::BFSIteratorOptions()), nullptr);
}

TEST(DartsCloneTrieBFSTest, WildcardBytesStandForEachChildLabel) {
  const std::vector<TrieEntry> entries = {
      {"axb", "1", 0}, {"ayb", "2", 0}, {"ayc", "3", 0}, {"azq", "4", 0},
      {"a?b", "5", 0}, {"bxb", "6", 0}, {"ax", "7", 3}};
  const std::string stored = StoredDartsCloneTrie(entries, 1);
  DartsCloneTrie trie;
  ASSERT_EQ(trie.Load(ChunkOfBytes(stored)), stored.size());
  TrieInterface::BFSIteratorOptions options;
  options.wildcard = '?';
  BFSIteratorPtr it(trie.GetBFSIterator(options));
  ASSERT_NE(it, nullptr);
  // One node per child label of "a" that goes on with "b" (the literal '?'
  // among them), each key carrying its label.
  ASSERT_TRUE(it->Add(Edge(0, 1, "a?b")));
  EXPECT_THAT(BFSEntriesWithValues(trie, it.get(), 1),
              testing::ElementsAre("a?b=5", "axb=1", "ayb=2"));
  // Two wildcard bytes, and a status of several nodes pushed further: the
  // entry "ax" has a leaf of value 3.
  ASSERT_TRUE(it->Add(Edge(0, 2, "??")));
  EXPECT_THAT(BFSEntriesWithValues(trie, it.get(), 2),
              testing::ElementsAre("ax=7"));
  ASSERT_TRUE(it->Add(Edge(2, 3, "b")));
  EXPECT_THAT(BFSEntriesWithValues(trie, it.get(), 3),
              testing::ElementsAre("a?b=5", "axb=1", "ayb=2", "bxb=6"));

  // The label range bounds what the wildcard stands for.
  options.first_label = 'x';
  options.last_label = 'y';
  BFSIteratorPtr ranged(trie.GetBFSIterator(options));
  ASSERT_TRUE(ranged->Add(Edge(0, 1, "a?")));
  ASSERT_TRUE(ranged->Add(Edge(1, 2, "b")));
  EXPECT_THAT(BFSEntriesWithValues(trie, ranged.get(), 2),
              testing::ElementsAre("axb=1", "ayb=2"));
  EXPECT_FALSE(ranged->Add(Edge(0, 3, "a?q")));
}

TEST_F(DartsCloneTrieTest, StoredBlockRoundTripsAndAssembledTriesMatch) {
  EXPECT_EQ(trie_.GetSerializedSizeInBytes(), stored_.size());
  EXPECT_EQ(StoredBytes(trie_), stored_);
  const std::unique_ptr<DartsCloneTrie> assembled =
      AssembledDartsCloneTrie(SmallEntries(), 2);
  ASSERT_NE(assembled, nullptr);
  EXPECT_EQ(StoredBytes(*assembled), stored_);
  uint32_t id = 0;
  EXPECT_TRUE(assembled->GetNodeId("xy", &id));
  EXPECT_EQ(ValueOf(*assembled, id), "XY");
}

TEST_F(DartsCloneTrieTest, DamagedBlocksAreRefusedOrAnswerAbsent) {
  auto with_word = [this](size_t offset, uint64_t word) {
    std::string bytes = stored_;
    std::memcpy(&bytes[offset], &word, 8);
    return bytes;
  };
  uint64_t array_bytes = 0;
  std::memcpy(&array_bytes, stored_.data() + 16, 8);
  const size_t hash_length_at = 24 + array_bytes;
  const std::string other_hash = StoredDartsCloneTrie(
      {{"a", "", 0}, {"b", "", 0}, {"c", "", 0}}, 0);
  uint64_t other_array = 0;
  std::memcpy(&other_array, other_hash.data() + 16, 8);
  std::string wrong_hash = stored_.substr(0, hash_length_at) +
                           other_hash.substr(24 + other_array);
  const struct {
    const char* what;
    std::string bytes;
  } kDamaged[] = {
      {"a double array of 6 bytes", with_word(16, 6)},
      {"a double array of 0 bytes", with_word(16, 0)},
      {"a double array past the block", with_word(16, 1 << 20)},
      {"a hash of another key count", wrong_hash},
      {"more keys than the hash numbers", with_word(0, 10)},
      {"N x V overflowing", with_word(8, uint64_t{1} << 62)},
      {"values cut short", stored_.substr(0, stored_.size() - 16)},
      {"counts cut short", stored_.substr(0, 20)},
  };
  for (const auto& c : kDamaged) {
    EXPECT_EQ(trie_.Load(ChunkOfBytes(c.bytes)), 0u) << c.what;
    EXPECT_TRUE(trie_.ContainsKey("abc")) << c.what;  // unchanged
  }
  // Every cut at an 8-byte boundary is refused.
  for (size_t size = 0; size < stored_.size(); size += 8) {
    DartsCloneTrie cut;
    EXPECT_EQ(cut.Load(ChunkOfBytes(stored_.substr(0, size))), 0u) << size;
  }
  // Units read in place must start at a multiple of 4 bytes.
  const MemoryChunk odd =
      ChunkOfBytes(" " + stored_).GetSubChunk(1, stored_.size());
  EXPECT_EQ(DartsCloneTrie().Load(odd), 0u);

  // Offsets that lead outside the array: loaded, and nothing is found.
  std::string far = stored_;
  for (size_t at = 24; at < 24 + array_bytes; at += 4) {
    const uint32_t unit = (0x3FFFFFu << 10) | 0x100u | (at % 256);
    std::memcpy(&far[at], &unit, 4);
  }
  DartsCloneTrie damaged;
  ASSERT_EQ(damaged.Load(ChunkOfBytes(far)), far.size());
  for (const TrieEntry& entry : SmallEntries()) {
    EXPECT_FALSE(damaged.ContainsKey(entry.key)) << entry.key;
  }
  KeyIterator it(damaged.GetKeyIterator(TrieInterface::kExactMatch));
  EXPECT_FALSE(it->Push("a"));
}

TEST(DartsCloneTrieUnitsTest, OffsetsWithTheExtensionBitResolve) {
  // Root and children use offset 256, stored as 1 with bit 9 set: "a" at
  // 0 ^ 256 ^ 'a' = 353 with its leaf at 353 ^ 256 = 97, "b" at 354 with
  // its leaf at 98.
  std::vector<uint32_t> units(512, 0);
  const uint32_t kOffset256 = (1u << 10) | 0x200u;
  units[0] = kOffset256;
  units[353] = 'a' | 0x100u | kOffset256;
  units[354] = 'b' | 0x100u | kOffset256;
  units[97] = 0x80000000u;
  units[98] = 0x80000000u;
  const std::string stored =
      StoredDartsCloneTrie(units, {{"a", "1", 0}, {"b", "2", 0}}, 1);
  DartsCloneTrie trie;
  ASSERT_EQ(trie.Load(ChunkOfBytes(stored)), stored.size());
  uint32_t id = 0;
  ASSERT_TRUE(trie.GetNodeId("a", &id));
  EXPECT_EQ(ValueOf(trie, id), "1");
  ASSERT_TRUE(trie.GetNodeId("b", &id));
  EXPECT_EQ(ValueOf(trie, id), "2");
  EXPECT_FALSE(trie.ContainsKey("c"));
}

TEST(DartsCloneTrieUnitsTest, WildcardLevelsOfMoreThan32767Nodes) {
  const std::string stored =
      StoredDartsCloneTrie({{"k", "K", 0}, {"m", "M", 0}}, 1);
  DartsCloneTrie trie;
  ASSERT_EQ(trie.Load(ChunkOfBytes(stored)), stored.size());
  // Every expansion adds a node to the level, repeated ones too: "m" is
  // walked last, as node 33000.
  TrieInterface::IteratorOptions options;
  options.lookup_type = TrieInterface::kWildcardMatch;
  options.wildcard = "*";
  options.expansions.push_back("m");
  options.expansions.insert(options.expansions.end(), 33000, "k");
  KeyIterator it(trie.GetKeyIteratorWithOptions(options));
  ASSERT_TRUE(it->Push("*"));
  std::string key;
  ASSERT_TRUE(it->GetKey(&key));
  EXPECT_EQ(key, "m");
  MemoryChunk value;
  ASSERT_TRUE(it->GetValue(&value));
  EXPECT_EQ(std::string(value.GetConstBasePointer(), value.GetSize()), "M");
  int matches = 0;
  for (; !it->Done(); it->Next()) ++matches;
  EXPECT_EQ(matches, 33001);
}

// A damaged array whose nodes below the root all share the same 255
// children (and one leaf): each wildcard would multiply the positions a
// search keeps by 255.
TEST(DartsCloneTrieUnitsTest, WildcardPositionsOfDamagedArraysAreCapped) {
  std::vector<uint32_t> units(512, 0);
  units[0] = (1u << 10) | 0x200u;  // offset 256: children at 256 ^ c
  units[256] = 0x80000000u;
  for (uint32_t c = 1; c < 256; ++c) units[256 + c] = c | 0x100u | (c << 10);
  const std::string stored = StoredDartsCloneTrie(units, {{"a", "1", 0}}, 1);
  DartsCloneTrie trie;
  ASSERT_EQ(trie.Load(ChunkOfBytes(stored)), stored.size());
  constexpr size_t kCap = TrieInterface::kMaxWildcardPositions;

  TrieInterface::BFSIteratorOptions bfs_options;
  bfs_options.wildcard = '?';
  auto bfs_entries = [&](const std::string& query) {
    BFSIteratorPtr it(trie.GetBFSIterator(bfs_options));
    EXPECT_TRUE(it->Add(Edge(0, 1, query)));
    size_t count = 0;
    for (it->PrepareEntries(1); !it->Done(); it->Next()) ++count;
    return count;
  };
  EXPECT_EQ(bfs_entries("??"), 255u * 255u);
  EXPECT_EQ(bfs_entries("???"), kCap);
  EXPECT_EQ(bfs_entries("?????"), kCap);

  TrieInterface::IteratorOptions options;
  options.lookup_type = TrieInterface::kWildcardMatch;
  options.wildcard = "*";
  for (int c = 1; c < 256; ++c) {
    options.expansions.push_back(std::string(1, static_cast<char>(c)));
  }
  KeyIterator it(trie.GetKeyIteratorWithOptions(options));
  const size_t expected[] = {255, 255 * 255, kCap, kCap};
  for (const size_t level_size : expected) {
    ASSERT_TRUE(it->Push("*"));
    size_t matches = 0;
    for (; !it->Done(); it->Next()) ++matches;
    EXPECT_EQ(matches, level_size);
  }
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
