#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/storage/da_trie.h"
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
using da_trie_testing::StoredBytes;
using ::testing::ElementsAre;

constexpr uint8_t kEditWildcard = '*';

// Every (old, new) node id reported by an insertion.
class MoveRecorder : public Callback2<uint32_t, uint32_t> {
 public:
  bool IsRepeatable() const override { return true; }
  void Run(uint32_t old_id, uint32_t new_id) override {
    moves.emplace_back(old_id, new_id);
  }
  std::vector<std::pair<uint32_t, uint32_t>> moves;
};

DATrie* NewEditTrie(absl::string_view alphabet) {
  auto* trie = new DATrie;
  const std::vector<uint8_t> bytes(alphabet.begin(), alphabet.end());
  EXPECT_TRUE(trie->Initialize(bytes, kEditWildcard));
  return trie;
}

// Node ids of every key of `model`, as the trie gives them.
std::map<std::string, uint32_t> NodeIds(const DATrie& trie,
                                        const std::map<std::string, int>& model) {
  std::map<std::string, uint32_t> ids;
  for (const auto& [key, value] : model) {
    uint32_t id = 0;
    EXPECT_TRUE(trie.GetNodeId(key, &id)) << key;
    ids[key] = id;
  }
  return ids;
}

// The trie's keys and values, in iteration order, equal the model's.
void ExpectSameContent(const DATrie& trie,
                       const std::map<std::string, int>& model) {
  EXPECT_EQ(trie.Size(), model.size());
  EXPECT_EQ(trie.GetNumberOfKeys(), model.size());
  TrieInterface::Iterator* iterator =
      trie.GetKeyIterator(TrieInterface::kPrefixMatch);
  iterator->Push("");
  auto expected = model.begin();
  for (; !iterator->Done(); iterator->Next(), ++expected) {
    ASSERT_NE(expected, model.end());
    std::string key;
    ASSERT_TRUE(iterator->GetKey(&key));
    EXPECT_EQ(key, expected->first);
    MemoryChunk value;
    ASSERT_TRUE(iterator->GetValue(&value));
    int32_t number = 0;
    std::memcpy(&number, value.GetConstBasePointer(), 4);
    EXPECT_EQ(number, expected->second) << key;
    uint32_t node_id = 0;
    ASSERT_TRUE(iterator->GetNodeId(&node_id));
    uint32_t looked_up = 0;
    ASSERT_TRUE(trie.GetNodeId(key, &looked_up));
    EXPECT_EQ(node_id, looked_up);
  }
  EXPECT_EQ(expected, model.end());
  iterator->Destroy();
}

TEST(DATrieEditTest, AddOverwriteAndRefuse) {
  std::unique_ptr<DATrie> trie(NewEditTrie("abc\xC3"));
  uint32_t first_id = 0;
  ASSERT_TRUE(trie->AddKeyValue("ab", 1, &first_id, nullptr));
  uint32_t again_id = 0;
  ASSERT_TRUE(trie->AddKeyValue("ab", 2, &again_id, nullptr));
  EXPECT_EQ(again_id, first_id);
  EXPECT_EQ(trie->GetNumberOfKeys(), 1u);
  int32_t value = 0;
  ASSERT_TRUE(trie->GetValue("ab", &value));
  EXPECT_EQ(value, 2);

  const std::string before = StoredBytes(*trie);
  for (absl::string_view key :
       {absl::string_view(""), absl::string_view("a\0b", 3),
        absl::string_view("a*"), absl::string_view("ad")}) {
    EXPECT_FALSE(trie->AddKeyValue(key, 9, nullptr, nullptr));
    EXPECT_FALSE(trie->RemoveKey(key));
  }
  EXPECT_TRUE(trie->IsValidKey(""));
  EXPECT_TRUE(trie->IsValidCharacter(0xC3));
  EXPECT_FALSE(trie->IsValidCharacter('*'));

  TrieInterface::Editor* editor = trie->Edit();
  MemoryChunk short_value = ChunkOfBytes("xy");
  EXPECT_FALSE(editor->Add("abc", short_value, nullptr, nullptr));
  EXPECT_FALSE(editor->Update("ab", short_value));
  EXPECT_EQ(StoredBytes(*trie), before);

  const MemoryChunk seven = memory_chunk_utils::ToMemoryChunk<int32_t>(7);
  ASSERT_TRUE(editor->Add("abc", seven, nullptr, nullptr));
  EXPECT_FALSE(editor->Update("a", seven));  // a prefix, not a key
  EXPECT_FALSE(trie->GetValue("a", &value));
  ASSERT_TRUE(editor->Update("ab", seven));
  ASSERT_TRUE(trie->GetValue("ab", &value));
  EXPECT_EQ(value, 7);
  EXPECT_FALSE(editor->Remove("b"));
  ASSERT_TRUE(editor->Remove("abc"));
  EXPECT_FALSE(trie->GetValue("abc", &value));
  editor->Destroy();
  EXPECT_TRUE(trie->IsValid());
}

TEST(DATrieEditTest, RemovalFreesOnlyWhatNoOtherKeyUses) {
  std::unique_ptr<DATrie> trie(NewEditTrie("ab"));
  ASSERT_TRUE(trie->AddKeyValue("a", 1, nullptr, nullptr));
  uint32_t ab_id = 0;
  ASSERT_TRUE(trie->AddKeyValue("ab", 2, &ab_id, nullptr));
  ASSERT_TRUE(trie->RemoveKey("a"));
  uint32_t id = 0;
  ASSERT_TRUE(trie->GetNodeId("ab", &id));
  EXPECT_EQ(id, ab_id);
  EXPECT_FALSE(trie->GetNodeId("a", nullptr));
  ASSERT_TRUE(trie->RemoveKey("ab"));
  EXPECT_EQ(trie->Size(), 0u);
  EXPECT_EQ(trie->GetNumberOfKeys(), 0u);
  // Only the root is in use.
  const std::string bytes = StoredBytes(*trie);
  for (uint32_t cell = 2; cell < DATrie::kMinArraySize; ++cell) {
    const DATrie::ArrayEntry entry = CellOf(bytes, cell);
    EXPECT_TRUE(entry.base <= 0 && entry.check <= 0) << cell;
  }
  EXPECT_TRUE(trie->IsValid());
  trie->Clear();
  EXPECT_TRUE(trie->IsValid());
}

// Random insertions, overwrites and removals against a map: node ids, moves
// reported through the callback, order, validity, the stored form.
TEST(DATrieEditTest, RandomEditsMatchAMap) {
  std::mt19937 random(11);
  const std::string letters = "abcde\xC3\xA9";
  std::unique_ptr<DATrie> trie(NewEditTrie(letters));
  std::map<std::string, int> model;
  auto random_key = [&] {
    std::string key;
    const int length = 1 + random() % 6;
    for (int i = 0; i < length; ++i) key += letters[random() % letters.size()];
    return key;
  };
  int relocations = 0;
  for (int batch = 0; batch < 20; ++batch) {
    for (int step = 0; step < 100; ++step) {
      const std::string key = random_key();
      if (random() % 4 == 0) {
        EXPECT_EQ(trie->RemoveKey(key), model.erase(key) > 0) << key;
        continue;
      }
      const int value = static_cast<int>(random() % 100000) - 50000;
      const std::map<std::string, uint32_t> ids_before =
          NodeIds(*trie, model);
      MoveRecorder recorder;
      uint32_t id = 0;
      ASSERT_TRUE(trie->AddKeyValue(key, value, &id, &recorder));
      model[key] = value;
      // Exactly the keys whose ids changed were reported, once each.
      std::map<uint32_t, uint32_t> reported;
      for (const auto& [old_id, new_id] : recorder.moves) {
        EXPECT_TRUE(reported.emplace(old_id, new_id).second) << old_id;
      }
      relocations += reported.empty() ? 0 : 1;
      const std::map<std::string, uint32_t> ids_after = NodeIds(*trie, model);
      EXPECT_EQ(ids_after.at(key), id);
      size_t moved = 0;
      for (const auto& [other, old_id] : ids_before) {
        const uint32_t new_id = ids_after.at(other);
        if (new_id == old_id) continue;
        ++moved;
        auto it = reported.find(old_id);
        ASSERT_NE(it, reported.end()) << other;
        EXPECT_EQ(it->second, new_id) << other;
      }
      EXPECT_EQ(moved, reported.size());
    }
    ASSERT_TRUE(trie->IsValid());
    ExpectSameContent(*trie, model);
  }
  EXPECT_GT(relocations, 0);

  // Stored and loaded back in place; the first edit copies, never touching
  // the loaded bytes.
  const std::string stored = StoredBytes(*trie);
  const MemoryChunk chunk = ChunkOfBytes(stored);
  DATrie loaded;
  ASSERT_EQ(loaded.Load(chunk), stored.size());
  EXPECT_TRUE(loaded.Equals(*trie));
  EXPECT_EQ(loaded.GetChecksum(), trie->GetChecksum());
  ExpectSameContent(loaded, model);
  ASSERT_TRUE(loaded.AddKeyValue("eeeeeee", 1, nullptr, nullptr));
  EXPECT_EQ(std::string(chunk.GetConstBasePointer(), chunk.GetSize()), stored);
  EXPECT_FALSE(loaded.Equals(*trie));
}

// A node that lost its children and base (an insertion that ran out of
// memory leaves one) gets a fresh base instead of an unbounded walk.
TEST(DATrieEditTest, NodeWithoutBaseTakesANewOne) {
  std::unique_ptr<DATrie> trie(NewEditTrie("ab"));
  ASSERT_TRUE(trie->AddKeyValue("a", 1, nullptr, nullptr));
  std::string bytes = StoredBytes(*trie);
  const uint32_t node = trie->FindTrieNode("a");
  uint32_t leaf = 0;
  ASSERT_TRUE(trie->GetNodeId("a", &leaf));
  // Free the leaf at its sorted place in the list and clear the node's base.
  uint32_t previous = 0;
  while (true) {
    const uint32_t next =
        static_cast<uint32_t>(-CellOf(bytes, previous).check);
    if (next == 0 || next > leaf) break;
    previous = next;
  }
  const uint32_t next = static_cast<uint32_t>(-CellOf(bytes, previous).check);
  SetCell(&bytes, leaf, -static_cast<int32_t>(previous),
          -static_cast<int32_t>(next));
  SetCell(&bytes, previous, CellOf(bytes, previous).base,
          -static_cast<int32_t>(leaf));
  SetCell(&bytes, next, -static_cast<int32_t>(leaf), CellOf(bytes, next).check);
  SetCell(&bytes, node, -7, CellOf(bytes, node).check);
  Reseal(&bytes);
  DATrie loaded;
  ASSERT_EQ(loaded.Load(ChunkOfBytes(bytes)), bytes.size());
  EXPECT_EQ(loaded.Size(), 0u);
  ASSERT_TRUE(loaded.AddKeyValue("ab", 5, nullptr, nullptr));
  int32_t value = 0;
  ASSERT_TRUE(loaded.GetValue("ab", &value));
  EXPECT_EQ(value, 5);
  EXPECT_TRUE(loaded.IsValid());
}

// Ordered searches walk with their own stack, not the thread's.
TEST(DATrieEditTest, VeryDeepKey) {
  std::unique_ptr<DATrie> trie(NewEditTrie("ab"));
  const std::string deep(200000, 'a');
  ASSERT_TRUE(trie->AddKeyValue(deep, 3, nullptr, nullptr));
  ASSERT_TRUE(trie->AddKeyValue("b", 4, nullptr, nullptr));
  int32_t value = 0;
  const uint32_t first = trie->PrefixFindFirstValue("", &value);
  EXPECT_EQ(value, 3);
  EXPECT_EQ(trie->PrefixFindLastValue("", &value), trie->FindTrieNode(absl::string_view("b\0", 2)));
  EXPECT_EQ(trie->PrefixFindPrevValue("", trie->PrefixFindLastValue("", nullptr),
                                      &value),
            first);
  EXPECT_EQ(trie->FindFirstValue(std::string(200000, '*'), &value), first);
  EXPECT_EQ(trie->FindLastValue(std::string(200000, '*'), &value), first);
  std::string key;
  ASSERT_TRUE(trie->GetKey(first, &key));
  EXPECT_EQ(key, deep);
  TrieInterface::Iterator* iterator =
      trie->GetKeyIterator(TrieInterface::kPrefixMatch);
  ASSERT_TRUE(iterator->Push("aaa"));
  int count = 0;
  for (; !iterator->Done(); iterator->Next()) ++count;
  EXPECT_EQ(count, 1);
  iterator->Destroy();
  ASSERT_TRUE(trie->RemoveKey(deep));
  EXPECT_TRUE(trie->IsValid());
  EXPECT_EQ(trie->Size(), 1u);
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
