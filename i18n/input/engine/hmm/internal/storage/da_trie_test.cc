#include "i18n/input/engine/hmm/internal/storage/da_trie.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/strings/match.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/storage/da_trie_testing.h"
#include "i18n/input/engine/lib/internal/memory_chunk_utils.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using da_trie_testing::CellOf;
using da_trie_testing::ChunkOfBytes;
using da_trie_testing::Reseal;
using da_trie_testing::SetCell;
using da_trie_testing::SetHeaderWord;
using da_trie_testing::StoredBytes;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr uint8_t kLookupWildcard = '?';

std::vector<uint8_t> LowercaseAlphabet() {
  std::vector<uint8_t> alphabet;
  for (uint8_t c = 'a'; c <= 'z'; ++c) alphabet.push_back(c);
  alphabet.push_back(kLookupWildcard);  // dropped: it is the wildcard
  return alphabet;
}

// A trie over a..z holding `keys`, each with its position as value.
void InitWithKeys(const std::vector<std::string>& keys, DATrie* trie) {
  ASSERT_TRUE(trie->Initialize(LowercaseAlphabet(), kLookupWildcard));
  for (size_t i = 0; i < keys.size(); ++i) {
    ASSERT_TRUE(trie->AddKeyValue(keys[i], static_cast<int32_t>(i), nullptr,
                                  nullptr))
        << keys[i];
  }
}

// The keys an iterator yields after pushing `segments`.
std::vector<std::string> IteratedKeys(TrieInterface::Iterator* iterator,
                                      const std::vector<std::string>& segments) {
  std::vector<std::string> keys;
  for (const std::string& segment : segments) iterator->Push(segment);
  for (; !iterator->Done(); iterator->Next()) {
    std::string key;
    EXPECT_TRUE(iterator->GetKey(&key));
    keys.push_back(key);
  }
  return keys;
}

int32_t ValueOf(const MemoryChunk& chunk) {
  int32_t value = 0;
  EXPECT_EQ(chunk.GetSize(), 4u);
  if (chunk.GetSize() == 4) std::memcpy(&value, chunk.GetConstBasePointer(), 4);
  return value;
}

TEST(DATrieTest, FreshTriePersistsAndLoadsBack) {
  DATrie trie;
  EXPECT_EQ(trie.GetSerializedSizeInBytes(), 0u);
  EXPECT_EQ(trie.GetKeyIterator(TrieInterface::kExactMatch), nullptr);
  EXPECT_EQ(trie.Edit(), nullptr);
  EXPECT_EQ(StoredBytes(trie), "");

  ASSERT_TRUE(trie.Initialize(LowercaseAlphabet(), kLookupWildcard));
  const std::string bytes = StoredBytes(trie);
  EXPECT_EQ(bytes.size(), 2600u);
  EXPECT_EQ(bytes.substr(0, 8), std::string("DA-TRIE\0", 8));
  DATrie loaded;
  EXPECT_EQ(loaded.Load(ChunkOfBytes(bytes)), 2600u);
  EXPECT_EQ(loaded.GetClassName(), "DATrie");
  EXPECT_EQ(loaded.Size(), 0u);
  std::string key;
  EXPECT_FALSE(loaded.GetKey(1, &key));
  EXPECT_TRUE(loaded.Equals(trie));
  EXPECT_TRUE(loaded.IsValidKey(""));
  EXPECT_FALSE(loaded.IsValidKey("?"));
  EXPECT_TRUE(loaded.IsValidWildCardKey("a?"));
  EXPECT_EQ(DATrie::GetSerializeSizeInBytes(DATrie::TrieHeader{0, 0, 0, 256}),
            2600u);
}

TEST(DATrieTest, DamagedStoredTriesAreRefusedAndChangeNothing) {
  DATrie original;
  InitWithKeys({"ab", "b"}, &original);
  const std::string good = StoredBytes(original);
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::vector<Case> cases = {
      {"short", good.substr(0, 15)},
      {"magic", "DA-TRIF" + good.substr(7)},
      {"one byte short", good.substr(0, good.size() - 1)},
  };
  for (uint32_t cells : {255u, 536870912u}) {
    std::string bytes = good;
    SetHeaderWord(&bytes, 12, cells);
    Reseal(&bytes);
    cases.push_back({"array size", bytes});
  }
  for (uint32_t alphabet_size : {0u, 257u}) {
    std::string bytes = good;
    SetHeaderWord(&bytes, 16, alphabet_size);
    Reseal(&bytes);
    cases.push_back({"alphabet size", bytes});
  }
  for (size_t at = 16; at < good.size(); at += 1) {
    std::string bytes = good;
    bytes[at] ^= 0x20;
    cases.push_back({"flipped byte", bytes});
  }

  DATrie trie;
  InitWithKeys({"zz"}, &trie);
  const std::string before = StoredBytes(trie);
  for (const Case& c : cases) {
    EXPECT_EQ(trie.Load(ChunkOfBytes(c.bytes)), 0u) << c.what;
  }
  EXPECT_EQ(StoredBytes(trie), before);
  EXPECT_TRUE(trie.GetNodeId("zz", nullptr));
  EXPECT_EQ(trie.Load(ChunkOfBytes(good)), good.size());
  EXPECT_TRUE(trie.GetNodeId("ab", nullptr));
}

TEST(DATrieTest, BrokenParentChainsAreLogged) {
  DATrie original;
  InitWithKeys({"ab"}, &original);
  const std::string good = StoredBytes(original);
  uint32_t leaf = 0;
  ASSERT_TRUE(original.GetNodeId("ab", &leaf));
  const DATrie::ArrayEntry cell = CellOf(good, leaf);

  const uint32_t cells = da_trie_testing::HeaderWord(good, 12);
  std::string out_of_range = good;
  SetCell(&out_of_range, leaf, cell.base, static_cast<int32_t>(cells + 5));
  Reseal(&out_of_range);
  std::string looping = good;
  SetCell(&looping, leaf, cell.base, static_cast<int32_t>(leaf));
  Reseal(&looping);

  absl::CaptureLogSink capture;
  DATrie trie;
  EXPECT_EQ(trie.Load(ChunkOfBytes(out_of_range)), 0u);
  EXPECT_EQ(trie.Load(ChunkOfBytes(looping)), 0u);
  const std::vector<std::string> messages = capture.Messages();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0],
            "Cross boundary: Cur" + std::to_string(leaf) + ", check " +
                std::to_string(cells + 5));
  EXPECT_EQ(messages[1], "Loop detected. Cur " + std::to_string(leaf) +
                             ", check " + std::to_string(leaf));
}

// Tries whose chains are sound but whose tables or free list disagree with
// the cells: later walks and edits rely on them.
TEST(DATrieTest, InconsistentTablesAndFreeListsAreRefused) {
  DATrie original;
  InitWithKeys({"ab", "b"}, &original);
  const std::string good = StoredBytes(original);
  uint32_t leaf = 0;
  ASSERT_TRUE(original.GetNodeId("b", &leaf));
  const uint32_t first_free = static_cast<uint32_t>(-CellOf(good, 0).check);
  std::vector<std::string> damaged;

  std::string swapped = good;  // alphabet out of order
  std::swap(swapped[16 + 20 + 1], swapped[16 + 20 + 2]);
  damaged.push_back(swapped);
  std::string unmapped = good;  // a byte outside the alphabet with a code
  unmapped[16 + 276 + 'A'] = 3;
  damaged.push_back(unmapped);
  std::string orphan = good;  // a used cell no transition leads to
  SetCell(&orphan, first_free, 5, 1);
  // Take it off the free list so that only the orphan is wrong.
  const DATrie::ArrayEntry taken = CellOf(good, first_free);
  SetCell(&orphan, 0, CellOf(good, 0).base, taken.check);
  SetCell(&orphan, static_cast<uint32_t>(-taken.check),
          0, CellOf(good, static_cast<uint32_t>(-taken.check)).check);
  damaged.push_back(orphan);
  std::string lost = good;  // a free-looking cell off the list
  SetCell(&lost, leaf, -1, -1);
  damaged.push_back(lost);

  for (std::string& bytes : damaged) {
    Reseal(&bytes);
    DATrie trie;
    EXPECT_EQ(trie.Load(ChunkOfBytes(bytes)), 0u);
  }
  std::string intact = good;
  Reseal(&intact);
  DATrie trie;
  EXPECT_EQ(trie.Load(ChunkOfBytes(intact)), good.size());
}

TEST(DATrieTest, IteratorsWalkSegments) {
  DATrie trie;
  InitWithKeys({"b", "ab", "a", "abc"}, &trie);
  TrieInterface::Iterator* prefix =
      trie.GetKeyIterator(TrieInterface::kPrefixMatch);
  EXPECT_THAT(IteratedKeys(prefix, {""}), ElementsAre("a", "ab", "abc", "b"));
  prefix->Reset();
  EXPECT_THAT(IteratedKeys(prefix, {"a", "b"}), ElementsAre("ab", "abc"));
  EXPECT_EQ(prefix->GetNumQuerySegments(), 2);
  EXPECT_FALSE(prefix->Push("z"));
  EXPECT_TRUE(prefix->Done());
  EXPECT_EQ(prefix->GetNumQuerySegments(), 2);
  prefix->Destroy();

  TrieInterface::IteratorOptions options;
  options.lookup_type = TrieInterface::kPrefixMatch;
  TrieInterface::Iterator* with_options = trie.GetKeyIteratorWithOptions(options);
  EXPECT_NE(dynamic_cast<DATrie::PrefixMatchIterator*>(with_options), nullptr);
  EXPECT_THAT(IteratedKeys(with_options, {"a"}), ElementsAre("a", "ab", "abc"));
  with_options->Destroy();
  options.lookup_type = TrieInterface::kWildcardMatch;
  EXPECT_EQ(trie.GetKeyIteratorWithOptions(options), nullptr);

  TrieInterface::Iterator* exact = trie.GetKeyIterator(TrieInterface::kExactMatch);
  ASSERT_TRUE(exact->Push("ab"));
  ASSERT_TRUE(exact->Push("c"));
  std::string key;
  ASSERT_TRUE(exact->GetKey(&key));
  EXPECT_EQ(key, "abc");
  MemoryChunk value;
  ASSERT_TRUE(exact->GetValue(&value));
  EXPECT_EQ(ValueOf(value), 3);
  uint32_t node_id = 0;
  ASSERT_TRUE(exact->GetNodeId(&node_id));
  uint32_t expected_id = 0;
  ASSERT_TRUE(trie.GetNodeId("abc", &expected_id));
  EXPECT_EQ(node_id, expected_id);
  exact->Next();
  EXPECT_TRUE(exact->Done());
  EXPECT_TRUE(exact->Pop());
  EXPECT_EQ(static_cast<DATrie::IteratorBase*>(exact)->query(), "ab");
  EXPECT_TRUE(exact->Done());
  exact->Destroy();
  TrieInterface::BFSIterator* breadth_first =
      trie.GetBFSIterator(TrieInterface::BFSIteratorOptions());
  EXPECT_NE(dynamic_cast<DATrie::BFSExactMatchIterator*>(breadth_first), nullptr);
  breadth_first->Destroy();
}

TEST(DATrieTest, LookupsAndTraversalByNode) {
  DATrie trie;
  InitWithKeys({"ab", "abc", "b"}, &trie);
  int32_t value = -1;
  EXPECT_TRUE(trie.GetValue("abc", &value));
  EXPECT_EQ(value, 1);
  EXPECT_FALSE(trie.GetValue("a", &value));
  EXPECT_FALSE(trie.GetNodeId("a", nullptr));
  EXPECT_FALSE(trie.GetNodeId("", nullptr));
  uint32_t leaf = 0;
  ASSERT_TRUE(trie.GetNodeId("abc", &leaf));
  std::string key;
  ASSERT_TRUE(trie.GetKey(leaf, &key));
  EXPECT_EQ(key, "abc");
  MemoryChunk chunk;
  ASSERT_TRUE(trie.GetValue(leaf, 0, &chunk));
  EXPECT_EQ(ValueOf(chunk), 1);
  EXPECT_FALSE(trie.GetKey(trie.FindTrieNode("ab"), &key));  // not a leaf

  uint32_t root = 0;
  ASSERT_TRUE(trie.GetRootTraversableNodeId(&root));
  std::vector<std::string> labels;
  std::vector<uint32_t> children;
  ASSERT_TRUE(trie.GetChildrenByTraversableNodeId(root, &labels, &children));
  EXPECT_THAT(labels, ElementsAre("a", "b"));
  std::string label;
  ASSERT_TRUE(trie.GetIncomeEdgeByTraversableNodeId(children[1], &label));
  EXPECT_EQ(label, "b");
  EXPECT_FALSE(trie.GetIncomeEdgeByTraversableNodeId(root, &label));
  const uint32_t ab = trie.FindTrieNode("ab");
  ASSERT_TRUE(trie.GetKeyByTraversableNodeId(ab, &key));
  EXPECT_EQ(key, "ab");
  uint32_t node_id = 0;
  ASSERT_TRUE(trie.GetNodeIdByTraversableNodeId(ab, &node_id));
  ASSERT_TRUE(trie.GetNodeId("ab", &leaf));
  EXPECT_EQ(node_id, leaf);
  EXPECT_FALSE(trie.GetNodeIdByTraversableNodeId(children[0], &node_id));
  EXPECT_FALSE(trie.GetChildrenByTraversableNodeId(0, &labels, &children));

  // The interface's own traversal answers false.
  struct Plain : TrieInterface {
    std::string GetClassName() const override { return ""; }
    uint64_t Load(const MemoryChunk&) override { return 0; }
    bool Persist(StoragePersisterInterface*) const override { return false; }
    uint64_t GetSerializedSizeInBytes() const override { return 0; }
    uint64_t Size() const override { return 0; }
    Iterator* GetKeyIterator(LookupType) const override { return nullptr; }
    BFSIterator* GetBFSIterator(const BFSIteratorOptions&) const override {
      return nullptr;
    }
    bool GetKey(uint32_t, std::string*) const override { return false; }
    bool GetValue(uint32_t, uint64_t, MemoryChunk*) const override {
      return false;
    }
    bool GetNodeId(absl::string_view, uint32_t*) const override {
      return false;
    }
    bool IsValidKey(absl::string_view) const override { return false; }
    bool IsValidWildCardKey(absl::string_view) const override { return false; }
    Editor* Edit() const override { return nullptr; }
  } plain;
  EXPECT_FALSE(plain.GetRootTraversableNodeId(&root));
  EXPECT_FALSE(plain.GetChildrenByTraversableNodeId(1, &labels, &children));
  EXPECT_FALSE(plain.GetKeyByTraversableNodeId(1, &key));
  EXPECT_FALSE(plain.GetIncomeEdgeByTraversableNodeId(1, &label));
  EXPECT_FALSE(plain.GetNodeIdByTraversableNodeId(1, &node_id));
}

TEST(DATrieTest, OrderedSearches) {
  DATrie trie;
  InitWithKeys({"abc", "abd", "acc", "bbc", "ab", "abcd"}, &trie);
  // Keys of the pattern's length; '?' matches any key byte.
  std::vector<std::string> forward;
  int32_t value = 0;
  for (uint32_t leaf = trie.FindFirstValue("a?c", &value); leaf != 0;
       leaf = trie.FindNextValue("a?c", leaf, &value)) {
    std::string key;
    ASSERT_TRUE(trie.GetKey(leaf, &key));
    forward.push_back(key);
  }
  EXPECT_THAT(forward, ElementsAre("abc", "acc"));
  std::vector<std::string> backward;
  for (uint32_t leaf = trie.FindLastValue("??c", &value); leaf != 0;
       leaf = trie.FindPrevValue("??c", leaf, &value)) {
    std::string key;
    ASSERT_TRUE(trie.GetKey(leaf, &key));
    backward.push_back(key);
  }
  EXPECT_THAT(backward, ElementsAre("bbc", "acc", "abc"));
  EXPECT_EQ(trie.FindFirstValue("b?d", &value), 0u);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(trie.FindFirstValue("", &value), 0u);

  // Prefix order, both ways.
  std::vector<std::string> prefixed;
  for (uint32_t leaf = trie.PrefixFindLastValue("ab", &value); leaf != 0;
       leaf = trie.PrefixFindPrevValue("ab", leaf, &value)) {
    std::string key;
    ASSERT_TRUE(trie.GetKey(leaf, &key));
    prefixed.push_back(key);
  }
  EXPECT_THAT(prefixed, ElementsAre("abd", "abcd", "abc", "ab"));
  const uint32_t first = trie.PrefixFindFirstValue("ab", &value);
  EXPECT_EQ(value, 4);
  uint32_t bbc = 0;
  ASSERT_TRUE(trie.GetNodeId("bbc", &bbc));
  EXPECT_EQ(trie.PrefixFindNextValue("ab", bbc, &value), 0u);  // not under
  EXPECT_NE(first, 0u);
  EXPECT_EQ(trie.PrefixFindFirstValue("x", &value), 0u);
}

TEST(DATrieTest, WriteAndAppendTheStoredForm) {
  DATrie trie;
  InitWithKeys({"ab", "b"}, &trie);
  const std::string stored = StoredBytes(trie);
  absl::CaptureLogSink capture;
  MemoryChunk chunk = ChunkOfBytes("previous");
  ASSERT_EQ(trie.Write(&chunk), stored.size());
  EXPECT_EQ(std::string(chunk.GetConstBasePointer(), chunk.GetSize()), stored);
  ASSERT_EQ(trie.Append(&chunk), stored.size());
  EXPECT_EQ(std::string(chunk.GetConstBasePointer(), chunk.GetSize()),
            stored + stored);
  EXPECT_THAT(capture.Messages(),
              ElementsAre("DATrie is serialized successful.",
                          "DATrie is serialized successful."));
  // The cells' capacity and the header.
  EXPECT_GE(trie.GetMemoryConsumptionInBytes(), stored.size() - 16);
  DATrie unloaded;
  EXPECT_EQ(unloaded.Write(&chunk), 0u);
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
