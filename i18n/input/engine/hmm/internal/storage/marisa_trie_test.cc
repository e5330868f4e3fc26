#include "i18n/input/engine/hmm/internal/storage/marisa_trie.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/storage/bfs_testing.h"
#include "i18n/input/engine/hmm/internal/storage/da_trie.h"
#include "i18n/input/engine/hmm/internal/storage/marisa_trie_testing.h"
#include "i18n/input/engine/hmm/internal/storage/storage_testing.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using bfs_testing::BFSIteratorPtr;
using bfs_testing::Edge;
using bfs_testing::EntriesAt;
using bfs_testing::SortedKeysAt;
using marisa_trie_testing::MarisaTrieBytes;
using storage_testing::ChunkOfBytes;
using storage_testing::StoredBytes;
using ::testing::ElementsAre;
using ::testing::Pair;
using ::testing::UnorderedElementsAre;

// Value i of key i: "v" and the key, cut or padded to 4 bytes.
std::vector<std::string> MarisaValuesOf(const std::vector<std::string>& keys) {
  std::vector<std::string> values;
  for (const std::string& key : keys) values.push_back("v" + key);
  return values;
}

std::string FourBytes(const std::string& text) {
  std::string bytes = text.substr(0, 4);
  bytes.resize(4, '\0');
  return bytes;
}

std::string ValueText(const MemoryChunk& chunk) {
  return storage_testing::BytesOfChunk(chunk);
}

const std::vector<std::string>& MarisaKeys() {
  static const std::vector<std::string>* const keys =
      new std::vector<std::string>{
          "a",    "ab",  "abc", "abcdef", "abcdefghijklmnopqrst",
          "abd",  "b",   "bcd", "bcde",   "ka",
          "kbcd", "xyz", "xyzw"};
  return *keys;
}

// A loaded trie over MarisaKeys() with 4-byte values.
void LoadMarisaKeys(MarisaTrie* trie, uint64_t value_length = 4) {
  const std::string bytes =
      MarisaTrieBytes(MarisaKeys(), MarisaValuesOf(MarisaKeys()), value_length);
  ASSERT_EQ(trie->Load(ChunkOfBytes(bytes)), bytes.size());
}

TEST(MarisaTrieTest, LoadsAnswersAndPersistsItsBytes) {
  const std::string bytes =
      MarisaTrieBytes(MarisaKeys(), MarisaValuesOf(MarisaKeys()), 4);
  MarisaTrie trie;
  EXPECT_EQ(trie.GetClassName(), "MarisaTrie");
  EXPECT_EQ(trie.Size(), 0u);
  EXPECT_EQ(trie.GetKeyIterator(TrieInterface::kExactMatch), nullptr);
  EXPECT_EQ(trie.GetBFSIterator(TrieInterface::BFSIteratorOptions()), nullptr);
  EXPECT_FALSE(trie.GetRootTraversableNodeId(nullptr));
  ASSERT_EQ(trie.Load(ChunkOfBytes(bytes)), bytes.size());
  EXPECT_EQ(trie.Size(), MarisaKeys().size());
  EXPECT_EQ(trie.GetSerializedSizeInBytes(), bytes.size());
  EXPECT_EQ(StoredBytes(trie), bytes);

  for (const std::string& key : MarisaKeys()) {
    uint32_t node_id = 0;
    ASSERT_TRUE(trie.GetNodeId(key, &node_id)) << key;
    std::string read_back;
    ASSERT_TRUE(trie.GetKey(node_id, &read_back));
    EXPECT_EQ(read_back, key);
    MemoryChunk value;
    ASSERT_TRUE(trie.GetValue(node_id, 0, &value));
    EXPECT_EQ(ValueText(value), FourBytes("v" + key));
  }
  EXPECT_FALSE(trie.GetNodeId("abcd", nullptr));
  EXPECT_FALSE(trie.GetKey(trie.Size(), nullptr));
  EXPECT_FALSE(trie.GetValue(trie.Size(), 0, nullptr));
  EXPECT_TRUE(trie.IsValidKey("anything"));
  EXPECT_FALSE(trie.IsValidWildCardKey("a?"));
  EXPECT_EQ(trie.Edit(), nullptr);
  TrieInterface::IteratorOptions wildcard_options;
  wildcard_options.lookup_type = TrieInterface::kWildcardMatch;
  EXPECT_EQ(trie.GetKeyIteratorWithOptions(wildcard_options), nullptr);
  TrieInterface::BFSIteratorOptions bfs_wildcard;
  bfs_wildcard.lookup_type = TrieInterface::kWildcardMatch;
  EXPECT_EQ(trie.GetBFSIterator(bfs_wildcard), nullptr);

  // Without values nothing has one.
  MarisaTrie no_values;
  const std::string keys_only = MarisaTrieBytes(MarisaKeys(), {}, 0);
  ASSERT_EQ(no_values.Load(ChunkOfBytes(keys_only)), keys_only.size());
  for (uint32_t id = 0; id < no_values.Size(); ++id) {
    MemoryChunk value;
    EXPECT_FALSE(no_values.GetValue(id, 0, &value));
  }
  EXPECT_EQ(StoredBytes(no_values), keys_only);
}

TEST(MarisaTrieTest, RefusedLoadsKeepThePreviousContent) {
  const std::string bytes =
      MarisaTrieBytes(MarisaKeys(), MarisaValuesOf(MarisaKeys()), 4);
  uint64_t image_length = 0;
  std::memcpy(&image_length, bytes.data(), 8);
  const std::string other = MarisaTrieBytes({"other"}, {"1234"}, 4);

  std::vector<std::pair<std::string, std::string>> refused;
  for (size_t cut = 0; cut < 16 + image_length + 4 * MarisaKeys().size();
       cut += 3) {
    refused.emplace_back("cut at " + std::to_string(cut), bytes.substr(0, cut));
  }
  std::string header = bytes;
  header[16 + 3] ^= 0x20;
  refused.emplace_back("changed header", header);
  std::string longer = bytes;
  const uint64_t longer_length = image_length + 8;
  std::memcpy(&longer[0], &longer_length, 8);
  longer.insert(16 + image_length, 8, '\0');
  refused.emplace_back("T above the image's size", longer);
  std::string counts = bytes;
  counts[16 + 16] ^= 0x08;  // the LOUDS units' byte count
  refused.emplace_back("inconsistent vector sizes", counts);
  std::string huge_values = bytes;
  const uint64_t huge = uint64_t{1} << 62;
  std::memcpy(&huge_values[8], &huge, 8);
  refused.emplace_back("K x V overflows", huge_values);

  for (const auto& c : refused) {
    MarisaTrie trie;
    ASSERT_EQ(trie.Load(ChunkOfBytes(other)), other.size());
    EXPECT_EQ(trie.Load(ChunkOfBytes(c.second)), 0u) << c.first;
    EXPECT_EQ(StoredBytes(trie), other) << c.first;
  }

  // An image at an odd place of a chunk is not read.
  MemoryChunk shifted = ChunkOfBytes("abcd" + bytes);
  MarisaTrie trie;
  EXPECT_EQ(trie.Load(shifted.GetSubChunk(4, bytes.size())), 0u);
  EXPECT_EQ(
      trie.Load(ChunkOfBytes("abcdefgh" + bytes).GetSubChunk(8, bytes.size())),
      bytes.size());
}

TEST(MarisaTrieTest, KeyIteratorsWalkPushedSegments) {
  MarisaTrie trie;
  LoadMarisaKeys(&trie);
  TrieInterface::Iterator* exact =
      trie.GetKeyIterator(TrieInterface::kExactMatch);
  ASSERT_TRUE(exact->Push("ab"));
  EXPECT_FALSE(exact->Done());
  ASSERT_TRUE(exact->Push("c"));
  std::string key;
  ASSERT_TRUE(exact->GetKey(&key));
  EXPECT_EQ(key, "abc");
  uint32_t node_id = 0;
  uint32_t expected = 0;
  ASSERT_TRUE(exact->GetNodeId(&node_id));
  ASSERT_TRUE(trie.GetNodeId("abc", &expected));
  EXPECT_EQ(node_id, expected);
  MemoryChunk value;
  ASSERT_TRUE(exact->GetValue(&value));
  EXPECT_EQ(ValueText(value), "vabc");

  // A push that leaves the trie changes nothing, and nothing stale is read
  // (the text the last match pointed into has moved).
  TrieInterface::Iterator* moved =
      trie.GetKeyIterator(TrieInterface::kExactMatch);
  ASSERT_TRUE(moved->Push("abcdefghijklmnopqrst"));
  EXPECT_FALSE(moved->Push(std::string(200, 'q')));
  EXPECT_TRUE(moved->Done());
  EXPECT_FALSE(moved->GetKey(&key));
  EXPECT_FALSE(moved->GetNodeId(&node_id));
  EXPECT_FALSE(moved->GetValue(&value));
  EXPECT_EQ(moved->GetNumQuerySegments(), 1);
  moved->Destroy();
  EXPECT_FALSE(exact->Push("q"));
  EXPECT_EQ(exact->GetNumQuerySegments(), 2);
  ASSERT_TRUE(exact->Push("d"));  // inside the label "def"
  EXPECT_TRUE(exact->Done());
  ASSERT_TRUE(exact->Push("ef"));
  ASSERT_TRUE(exact->GetKey(&key));
  EXPECT_EQ(key, "abcdef");
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(exact->Pop());
  EXPECT_EQ(exact->GetNumQuerySegments(), 1);
  ASSERT_TRUE(exact->Push("d"));
  ASSERT_TRUE(exact->GetKey(&key));
  EXPECT_EQ(key, "abd");
  exact->Reset();
  EXPECT_EQ(exact->GetNumQuerySegments(), 0);
  exact->Destroy();

  TrieInterface::Iterator* prefix =
      trie.GetKeyIterator(TrieInterface::kPrefixMatch);
  ASSERT_TRUE(prefix->Push("a"));
  ASSERT_TRUE(prefix->Push("b"));
  std::vector<std::string> keys;
  for (; !prefix->Done(); prefix->Next()) {
    ASSERT_TRUE(prefix->GetKey(&key));
    ASSERT_TRUE(prefix->GetNodeId(&node_id));
    ASSERT_TRUE(prefix->GetValue(&value));
    ASSERT_TRUE(trie.GetNodeId(key, &expected));
    EXPECT_EQ(node_id, expected);
    EXPECT_EQ(ValueText(value), FourBytes("v" + key));
    keys.push_back(key);
  }
  EXPECT_THAT(keys, UnorderedElementsAre("ab", "abc", "abcdef",
                                         "abcdefghijklmnopqrst", "abd"));
  EXPECT_FALSE(prefix->Push("x"));
  EXPECT_TRUE(prefix->Pop());
  ASSERT_TRUE(prefix->Push("bcd"));
  ASSERT_TRUE(prefix->GetKey(&key));
  EXPECT_EQ(key, "abcdef");
  prefix->Destroy();
}

TEST(MarisaTrieTest, TraversalByNodeFollowsTheLibrary) {
  MarisaTrie trie;
  LoadMarisaKeys(&trie);
  uint32_t root = 7;
  ASSERT_TRUE(trie.GetRootTraversableNodeId(&root));
  EXPECT_EQ(root, 0u);
  std::vector<std::string> labels;
  std::vector<uint32_t> children;
  ASSERT_TRUE(trie.GetChildrenByTraversableNodeId(root, &labels, &children));
  EXPECT_THAT(labels, UnorderedElementsAre("a", "b", "k", "xyz"));
  for (size_t i = 0; i < children.size(); ++i) {
    std::string text;
    ASSERT_TRUE(trie.GetIncomeEdgeByTraversableNodeId(children[i], &text));
    EXPECT_EQ(text, labels[i]);
    ASSERT_TRUE(trie.GetKeyByTraversableNodeId(children[i], &text));
    EXPECT_EQ(text, labels[i]);
  }
  const size_t xyz =
      std::find(labels.begin(), labels.end(), "xyz") - labels.begin();
  uint32_t key_id = 0;
  ASSERT_TRUE(trie.GetNodeIdByTraversableNodeId(children[xyz], &key_id));
  uint32_t expected = 0;
  ASSERT_TRUE(trie.GetNodeId("xyz", &expected));
  EXPECT_EQ(key_id, expected);
  const size_t k =
      std::find(labels.begin(), labels.end(), "k") - labels.begin();
  EXPECT_FALSE(trie.GetNodeIdByTraversableNodeId(children[k], &key_id));

  // "xyzw" ends in a leaf.
  std::vector<std::string> leaf_labels = {"kept"};
  std::vector<uint32_t> leaf_children = {9};
  ASSERT_TRUE(trie.GetChildrenByTraversableNodeId(children[xyz], &leaf_labels,
                                                  &leaf_children));
  ASSERT_EQ(leaf_children.size(), 1u);
  EXPECT_FALSE(trie.GetChildrenByTraversableNodeId(
      leaf_children[0], &leaf_labels, &leaf_children));
  EXPECT_TRUE(leaf_labels.empty());
  EXPECT_TRUE(leaf_children.empty());
  EXPECT_FALSE(trie.GetKeyByTraversableNodeId(1000, nullptr));
  EXPECT_FALSE(trie.GetChildrenByTraversableNodeId(1000, &labels, &children));
}

TEST(MarisaTrieTest, BreadthFirstPushesResumeInsideLabels) {
  MarisaTrie trie;
  LoadMarisaKeys(&trie);
  TrieInterface::BFSIteratorOptions options;
  BFSIteratorPtr exact(trie.GetBFSIterator(options));
  // "bc" ends inside the label "bcd": a status on the parent.
  EXPECT_TRUE(exact->Add(Edge(0, 1, "bc")));
  EXPECT_TRUE(EntriesAt(exact.get(), 1).empty());
  EXPECT_TRUE(exact->Add(Edge(1, 2, "d")));
  EXPECT_THAT(EntriesAt(exact.get(), 2), ElementsAre(Pair("bcd", true)));
  EXPECT_TRUE(exact->Add(Edge(2, 3, "e")));
  EXPECT_THAT(SortedKeysAt(exact.get(), 3), ElementsAre("bcde"));
  EXPECT_FALSE(exact->Add(Edge(3, 4, "q")));
  uint32_t node_id = 0;
  uint32_t expected = 0;
  exact->PrepareEntries(3);
  ASSERT_TRUE(exact->GetNodeId(&node_id));
  ASSERT_TRUE(trie.GetNodeId("bcde", &expected));
  EXPECT_EQ(node_id, expected);
  MemoryChunk value;
  ASSERT_TRUE(exact->GetValue(&value));
  EXPECT_EQ(ValueText(value), "vbcd");

  // Predicting from a status inside a label completes it.
  options.lookup_type = TrieInterface::kPrefixMatch;
  BFSIteratorPtr prefix(trie.GetBFSIterator(options));
  EXPECT_TRUE(prefix->Add(Edge(0, 1, "bc")));
  EXPECT_THAT(EntriesAt(prefix.get(), 1),
              UnorderedElementsAre(Pair("bcd", false), Pair("bcde", false)));
  EXPECT_TRUE(prefix->Add(Edge(1, 2, "d")));
  EXPECT_THAT(EntriesAt(prefix.get(), 2),
              UnorderedElementsAre(Pair("bcd", true), Pair("bcde", false)));

  // With the wildcard byte, each child it matches is a status; one whose
  // label it only begins resumes along that label.
  options.lookup_type = TrieInterface::kExactMatch;
  options.wildcard = '?';
  BFSIteratorPtr wildcard(trie.GetBFSIterator(options));
  EXPECT_TRUE(wildcard->Add(Edge(0, 1, "k?")));
  EXPECT_THAT(EntriesAt(wildcard.get(), 1), ElementsAre(Pair("k?", true)));
  EXPECT_TRUE(wildcard->Add(Edge(1, 2, "cd")));
  EXPECT_THAT(EntriesAt(wildcard.get(), 2), ElementsAre(Pair("k?cd", true)));
  wildcard->PrepareEntries(2);
  ASSERT_TRUE(wildcard->GetNodeId(&node_id));
  ASSERT_TRUE(trie.GetNodeId("kbcd", &expected));
  EXPECT_EQ(node_id, expected);
  EXPECT_TRUE(wildcard->Add(Edge(0, 3, "?b?")));
  EXPECT_THAT(SortedKeysAt(wildcard.get(), 3), ElementsAre("?b?", "?b?"));
  // An empty edge at vertex 0 begins a path at the root all the same.
  EXPECT_TRUE(wildcard->Add(Edge(0, 4, "")));
  EXPECT_TRUE(wildcard->Add(Edge(4, 5, "xyz")));
  EXPECT_THAT(SortedKeysAt(wildcard.get(), 5), ElementsAre("xyz", "xyz"));

  // A predicted status whose prediction finds nothing is no entry.
  options.lookup_type = TrieInterface::kPrefixMatch;
  BFSIteratorPtr predicting(trie.GetBFSIterator(options));
  EXPECT_TRUE(predicting->Add(Edge(0, 1, "kb?")));
  EXPECT_FALSE(predicting->PrepareEntries(1));
  EXPECT_TRUE(predicting->Done());
}

// The same lattice searched over a double-array trie and over a marisa trie
// of the same keys gives the same keys at every vertex.
TEST(MarisaTrieTest, BreadthFirstEntriesAgreeWithTheDoubleArrayTrie) {
  std::mt19937 random(29);
  auto text = [&random](int max_length, bool with_wildcard) {
    std::string word;
    for (int n = static_cast<int>(random() % (max_length + 1)); n > 0; --n) {
      word.push_back(with_wildcard && random() % 5 == 0
                         ? '?'
                         : static_cast<char>('a' + random() % 4));
    }
    return word;
  };
  for (int round = 0; round < 12; ++round) {
    std::vector<std::string> keys;
    for (int i = 0; i < 60; ++i) {
      std::string key = text(7, false);
      if (!key.empty()) keys.push_back(key);
    }
    DATrie da_trie;
    ASSERT_TRUE(da_trie.Initialize({'a', 'b', 'c', 'd'}, '?'));
    for (const std::string& key : keys) {
      ASSERT_TRUE(da_trie.AddKeyValue(key, 0, nullptr, nullptr));
    }
    MarisaTrie marisa_trie;
    const std::string bytes = MarisaTrieBytes(keys, {}, 0, 1 + round % 3);
    ASSERT_EQ(marisa_trie.Load(ChunkOfBytes(bytes)), bytes.size());

    TrieInterface::BFSIteratorOptions options;
    const bool with_wildcard = round % 2 == 1;
    if (with_wildcard) options.wildcard = '?';
    if (round % 4 == 2) {
      options.lookup_type = TrieInterface::kPrefixMatch;
      options.min_prefix_match_input_count = 1 + round % 3;
    }
    options.allow_duplicate = round % 3 == 0;
    const TrieInterface* const tries[] = {&da_trie, &marisa_trie};
    BFSIteratorPtr iterators[2];
    std::vector<std::string> texts;
    for (int vertex = 1; vertex < 9; ++vertex) {
      for (int k = 0; k < 3; ++k) texts.push_back(text(3, with_wildcard));
    }
    size_t next_text = 0;
    for (int t = 0; t < 2; ++t) {
      iterators[t].reset(tries[t]->GetBFSIterator(options));
      ASSERT_NE(iterators[t], nullptr);
    }
    for (int vertex = 1; vertex < 9; ++vertex) {
      for (int k = 0; k < 3; ++k) {
        const BFSIteratorInput edge =
            Edge(vertex - 1 - (k == 2 && vertex > 1), vertex,
                 texts[next_text++], static_cast<float>(k));
        EXPECT_EQ(iterators[0]->Add(edge), iterators[1]->Add(edge));
      }
      std::vector<std::pair<std::string, bool>> found[2];
      for (int t = 0; t < 2; ++t) {
        TrieInterface::BFSIterator* iterator = iterators[t].get();
        for (iterator->PrepareEntries(vertex); !iterator->Done();
             iterator->Next()) {
          uint32_t node_id = 0;
          std::string key;
          ASSERT_TRUE(iterator->GetNodeId(&node_id));
          ASSERT_TRUE(tries[t]->GetKey(node_id, &key));
          found[t].emplace_back(key, iterator->IsKeyExactMatch());
        }
        std::sort(found[t].begin(), found[t].end());
      }
      EXPECT_EQ(found[0], found[1])
          << "round " << round << ", vertex " << vertex;
    }
  }
}

TEST(MarisaTrieTest, DamagedImagesLoadAndAnswerOrAreRefused) {
  const std::string bytes =
      MarisaTrieBytes(MarisaKeys(), MarisaValuesOf(MarisaKeys()), 4, 2);
  std::mt19937 random(41);
  int loaded = 0;
  for (int round = 0; round < 600; ++round) {
    std::string damaged = bytes;
    for (int flips = 1 + round % 3; flips > 0; --flips) {
      damaged[16 + random() % (damaged.size() - 16)] ^=
          static_cast<char>(1 + random() % 255);
    }
    MarisaTrie trie;
    if (trie.Load(ChunkOfBytes(damaged)) == 0) continue;
    ++loaded;
    for (const std::string& key : MarisaKeys()) {
      uint32_t node_id = 0;
      std::string text;
      if (trie.GetNodeId(key, &node_id)) trie.GetKey(node_id, &text);
      TrieInterface::Iterator* prefix =
          trie.GetKeyIterator(TrieInterface::kPrefixMatch);
      prefix->Push(key.substr(0, 1));
      for (int n = 0; !prefix->Done() && n < 1000; ++n) prefix->Next();
      prefix->Destroy();
    }
    TrieInterface::BFSIteratorOptions options;
    options.lookup_type = TrieInterface::kPrefixMatch;
    options.wildcard = '?';
    BFSIteratorPtr iterator(trie.GetBFSIterator(options));
    iterator->Add(Edge(0, 1, "a"));
    iterator->Add(Edge(1, 2, "b?"));
    iterator->Add(Edge(0, 2, "x"));
    for (int vertex = 1; vertex <= 2; ++vertex)
      EntriesAt(iterator.get(), vertex);
    std::vector<std::string> labels;
    std::vector<uint32_t> children;
    for (uint32_t node = 0; node < 40; ++node) {
      trie.GetChildrenByTraversableNodeId(node, &labels, &children);
      trie.GetKeyByTraversableNodeId(node, nullptr);
      trie.GetNodeIdByTraversableNodeId(node, nullptr);
    }
  }
  EXPECT_GT(loaded, 100);
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
