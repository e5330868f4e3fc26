#include "i18n/input/engine/hmm/internal/storage/variable_value_length_trie.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/storage/bfs_testing.h"
#include "i18n/input/engine/hmm/internal/storage/storage_testing.h"
#include "i18n/input/engine/hmm/internal/storage/trie_builder_factory.h"
#include "i18n/input/engine/hmm/internal/storage/trie_factory.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/memory_chunk_utils.h"
#include "i18n/input/engine/lib/internal/model_bytes_testing.h"
#include "i18n/input/engine/lib/internal/phrase_table.h"
#include "i18n/input/engine/lib/internal/storage_utils.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using engine_testing::ChunkOfBytes;
using engine_testing::StoredBytes;
using engine_testing::StoredBytesWithNameHeader;
using storage_testing::BytesOfChunk;
using storage_testing::ValueBytesOfKey;
using ::testing::ElementsAre;

using Entry = TrieBuilderInterface::Entry;
using Options = TrieBuilderInterface::Options;

template <typename T>
struct DestroyingDeleter {
  void operator()(T* object) const { object->Destroy(); }
};
using EditorPtr = std::unique_ptr<TrieInterface::Editor,
                                  DestroyingDeleter<TrieInterface::Editor>>;
using IteratorPtr = std::unique_ptr<TrieInterface::Iterator,
                                    DestroyingDeleter<TrieInterface::Iterator>>;

// The stored parts of a variable-value-length trie, read back on their own.
struct StoredParts {
  std::unique_ptr<TrieInterface> inner;
  std::unique_ptr<PhraseTableInterface> table;
  std::string inner_bytes;
};

StoredParts PartsOf(const TrieInterface& trie) {
  const std::string stored = StoredBytes(trie);
  const MemoryChunk chunk = ChunkOfBytes(stored);
  StoredParts parts;
  uint64_t position = 0;
  parts.inner =
      engine::storage_utils::CreateModelWithNameHeaderAligned<TrieInterface,
                                                              TrieFactory>(
          chunk, 8, &position);
  parts.table = engine::storage_utils::CreateModelWithNameHeaderAligned<
      PhraseTableInterface, PhraseTableFactory>(chunk, 8, &position);
  if (parts.inner != nullptr) parts.inner_bytes = StoredBytes(*parts.inner);
  return parts;
}

class VariableValueLengthTrieTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* key : {"k1", "k2", "k3"}) keys_.push_back(key);
    values_ = {"abc", "def", "ghi"};
    for (size_t i = 0; i < keys_.size(); ++i) {
      Entry entry;
      entry.key = keys_[i];
      entry.values.push_back(ChunkOfBytes(values_[i]));
      entries_.push_back(entry);
    }
    Options options;
    options.inner_trie_type = "DATrie";
    options.value_length = 3;
    VariableValueLengthTrieBuilder builder;
    trie_.reset(builder.Build(options, &entries_));
    ASSERT_NE(trie_, nullptr);
  }

  std::vector<std::string> keys_;
  std::vector<std::string> values_;
  std::vector<Entry> entries_;
  std::unique_ptr<TrieInterface> trie_;
};

TEST_F(VariableValueLengthTrieTest, ValuesLiveOnceInThePhraseTable) {
  EXPECT_EQ(trie_->GetClassName(), "VariableValueLengthTrie");
  EXPECT_EQ(trie_->Size(), 3u);
  const StoredParts parts = PartsOf(*trie_);
  ASSERT_NE(parts.inner, nullptr);
  ASSERT_NE(parts.table, nullptr);
  EXPECT_EQ(parts.inner->GetClassName(), "DATrie");
  EXPECT_EQ(parts.table->Size(), 3u);
  for (size_t i = 0; i < keys_.size(); ++i) {
    uint32_t id = 0;
    ASSERT_TRUE(trie_->GetNodeId(keys_[i], &id));
    EXPECT_EQ(entries_[i].node_id, id);
    // The inner value is the phrase's byte offset.
    MemoryChunk internal;
    ASSERT_TRUE(parts.inner->GetValue(id, 0, &internal));
    uint32_t offset = 0;
    ASSERT_EQ(internal.GetSize(), 4u);
    std::memcpy(&offset, internal.GetConstBasePointer(), 4);
    EXPECT_EQ(offset, 3 * i);
    EXPECT_EQ(ValueBytesOfKey(*trie_, keys_[i]), values_[i]);
  }
  // Two name headers: "DATrie" in 16 bytes, "FixedPhraseTable" in 24.
  EXPECT_EQ(
      trie_->GetSerializedSizeInBytes(),
      16 + parts.inner_bytes.size() + 24 + StoredBytes(*parts.table).size());
  EXPECT_EQ(trie_->GetSerializedSizeInBytes(), StoredBytes(*trie_).size());

  Options defaults;
  VariableValueLengthTrieBuilder builder;
  EXPECT_EQ(builder.Build(defaults, &entries_), nullptr);
  Options no_inner;
  no_inner.value_length = 3;
  EXPECT_EQ(builder.Build(no_inner, &entries_), nullptr);
  Options other_length = no_inner;
  other_length.inner_trie_type = "DATrie";
  other_length.value_length = 4;
  EXPECT_EQ(builder.Build(other_length, &entries_), nullptr);
}

TEST_F(VariableValueLengthTrieTest, ValuesAreCopiesAndUpdatesReachEveryRead) {
  uint32_t id = 0;
  ASSERT_TRUE(trie_->GetNodeId("k1", &id));
  MemoryChunk first, again;
  ASSERT_TRUE(trie_->GetValue(id, 0, &first));
  std::memcpy(first.GetBasePointer(), "zzz", 3);
  ASSERT_TRUE(trie_->GetValue(id, 0, &again));
  EXPECT_EQ(BytesOfChunk(again), "abc");

  EditorPtr editor(trie_->Edit());
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(editor->Update("k1", ChunkOfBytes("xyz")));
  EXPECT_EQ(BytesOfChunk(again), "abc");  // a copy read before
  EXPECT_EQ(ValueBytesOfKey(*trie_, "k1"), "xyz");
  IteratorPtr it(trie_->GetKeyIterator(TrieInterface::kExactMatch));
  ASSERT_TRUE(it->Push("k1"));
  MemoryChunk value;
  ASSERT_TRUE(it->GetValue(&value));
  EXPECT_EQ(BytesOfChunk(value), "xyz");
  EXPECT_EQ(ValueBytesOfKey(*PartsOf(*trie_).inner, "k1").size(), 4u);

  // Another length is never written; an absent key is no update.
  EXPECT_FALSE(editor->Update("k1", ChunkOfBytes("long")));
  EXPECT_FALSE(editor->Update("k9", ChunkOfBytes("abc")));
  EXPECT_EQ(ValueBytesOfKey(*trie_, "k1"), "xyz");

  // An existing key with a value of its length is updated in place.
  uint32_t node_id = 12345;
  EXPECT_TRUE(editor->Add("k2", ChunkOfBytes("DEF"), &node_id, nullptr));
  EXPECT_EQ(node_id, 12345u);
  EXPECT_EQ(ValueBytesOfKey(*trie_, "k2"), "DEF");
  EXPECT_FALSE(editor->Add("k2", ChunkOfBytes("DEFG"), &node_id, nullptr));
  EXPECT_FALSE(editor->Add("k4", ChunkOfBytes("jk"), &node_id, nullptr));
  EXPECT_EQ(trie_->Size(), 3u);
  EXPECT_TRUE(editor->Add("k4", ChunkOfBytes("jkl"), &node_id, nullptr));
  uint32_t added = 0;
  ASSERT_TRUE(trie_->GetNodeId("k4", &added));
  EXPECT_EQ(node_id, added);
  EXPECT_EQ(ValueBytesOfKey(*trie_, "k4"), "jkl");
  EXPECT_EQ(trie_->Size(), 4u);
  EXPECT_EQ(PartsOf(*trie_).table->Size(), 4u);

  // Removing leaves the phrase behind.
  EXPECT_TRUE(editor->Remove("k3"));
  EXPECT_EQ(trie_->Size(), 3u);
  EXPECT_EQ(ValueBytesOfKey(*trie_, "k3"), "<none>");
  EXPECT_EQ(PartsOf(*trie_).table->Size(), 4u);
}

TEST_F(VariableValueLengthTrieTest, IteratorsPassOnAndResolveValues) {
  // Only the lookup type of the options counts.
  TrieInterface::IteratorOptions options;
  options.wildcard = "k1";
  options.expansions = {"k2"};
  IteratorPtr exact(trie_->GetKeyIteratorWithOptions(options));
  ASSERT_NE(exact, nullptr);
  ASSERT_TRUE(exact->Push("k1"));
  ASSERT_FALSE(exact->Done());
  MemoryChunk value;
  ASSERT_TRUE(exact->GetValue(&value));
  EXPECT_EQ(BytesOfChunk(value), "abc");
  options.lookup_type = TrieInterface::kPrefixMatch;
  IteratorPtr prefix(trie_->GetKeyIteratorWithOptions(options));
  ASSERT_NE(prefix, nullptr);
  ASSERT_TRUE(prefix->Push("k"));
  std::vector<std::string> found;
  for (; !prefix->Done(); prefix->Next()) {
    std::string key;
    ASSERT_TRUE(prefix->GetKey(&key));
    ASSERT_TRUE(prefix->GetValue(&value));
    found.push_back(key + "=" + BytesOfChunk(value));
  }
  EXPECT_THAT(found, ElementsAre("k1=abc", "k2=def", "k3=ghi"));

  bfs_testing::BFSIteratorPtr bfs(
      trie_->GetBFSIterator(TrieInterface::BFSIteratorOptions()));
  ASSERT_NE(bfs, nullptr);
  ASSERT_TRUE(bfs->Add(bfs_testing::Edge(0, 1, "k")));
  ASSERT_TRUE(bfs->Add(bfs_testing::Edge(1, 2, "2")));
  ASSERT_TRUE(bfs->PrepareEntries(2));
  std::string key;
  ASSERT_TRUE(bfs->GetKey(&key));
  EXPECT_EQ(key, "k2");
  ASSERT_TRUE(bfs->GetValue(&value));
  EXPECT_EQ(BytesOfChunk(value), "def");
  uint32_t status_id = 0;
  ASSERT_TRUE(bfs->GetStatusId(&status_id));
  EXPECT_EQ(bfs->GetInputEdgeCount(status_id), 0u);  // not passed on
}

TEST_F(VariableValueLengthTrieTest, DamagedPartsAreRefused) {
  const std::string stored = StoredBytes(*trie_);
  VariableValueLengthTrie loaded;
  ASSERT_EQ(loaded.Load(ChunkOfBytes(stored)), stored.size());
  EXPECT_EQ(ValueBytesOfKey(loaded, "k2"), "def");

  // An inner trie of this class again: refused, also where it would load,
  // since a damaged file could nest them without end.
  const std::string nested = StoredBytesWithNameHeader(*trie_) +
                             StoredBytesWithNameHeader(*PartsOf(*trie_).table);
  EXPECT_EQ(loaded.Load(ChunkOfBytes(nested)), 0u);
  std::string header = StoredBytesWithNameHeader(*trie_).substr(0, 32);
  std::string deep;
  for (int i = 0; i < 200000; ++i) deep += header;
  EXPECT_EQ(loaded.Load(ChunkOfBytes(deep + stored)), 0u);
  EXPECT_EQ(loaded.Load(ChunkOfBytes(stored.substr(0, stored.size() - 8))), 0u);
  EXPECT_EQ(loaded.Load(ChunkOfBytes("")), 0u);
  EXPECT_EQ(ValueBytesOfKey(loaded, "k2"), "def");  // the previous parts

  // A phrase table without phrases whose value length nothing vouches for:
  // an editor would allocate it.
  FixedPhraseTable empty(3);
  ASSERT_TRUE(empty.Initialize());
  const std::string inner = StoredBytesWithNameHeader(*PartsOf(*trie_).inner);
  std::string empty_table = StoredBytesWithNameHeader(empty);
  ASSERT_EQ(loaded.Load(ChunkOfBytes(inner + empty_table)),
            inner.size() + empty_table.size());
  const uint32_t two_gib = 0x80000000u;
  std::memcpy(&empty_table[empty_table.size() - 4], &two_gib, 4);
  EXPECT_EQ(loaded.Load(ChunkOfBytes(inner + empty_table)), 0u);
  EXPECT_EQ(loaded.value_length(), 3u);

  // Inner values that are not 4 bytes, or name no phrase.
  Entry entry;
  entry.key = "k";
  entry.values.push_back(ChunkOfBytes("12345"));
  std::vector<Entry> five = {entry};
  std::unique_ptr<TrieBuilderInterface> marisa(
      TrieBuilderFactory::CreateBuilderByTrieName("MarisaTrie"));
  std::unique_ptr<PhraseTableInterface> table(new FixedPhraseTable(3));
  ASSERT_TRUE(table->Initialize());
  ASSERT_TRUE(table->AddPhrase("abc", 3, nullptr));
  VariableValueLengthTrie long_inner(marisa->Build(Options(), &five),
                                     table.release());
  EXPECT_EQ(ValueBytesOfKey(long_inner, "k"), "<none>");
  entry.values[0] = memory_chunk_utils::ToMemoryChunk(uint32_t{999});
  std::vector<Entry> dangling = {entry};
  table.reset(new FixedPhraseTable(3));
  ASSERT_TRUE(table->Initialize());
  VariableValueLengthTrie dangling_id(marisa->Build(Options(), &dangling),
                                      table.release());
  EXPECT_EQ(ValueBytesOfKey(dangling_id, "k"), "<none>");
}

// Phrase offsets beyond 32 bits cannot be stored as ids.
class FarPhraseTable : public FixedPhraseTable {
 public:
  FarPhraseTable() : FixedPhraseTable(3) {}
  bool AddPhrase(const void* data, uint64_t length, uint64_t* offset) override {
    *offset = uint64_t{1} << 32;
    return true;
  }
};

TEST(VariableValueLengthTrieAddTest, PhraseIdsMustFit32Bits) {
  MemoryChunk internal = ChunkOfBytes("keep");
  FarPhraseTable far;
  EXPECT_FALSE(
      VariableValueLengthTrie::AddPhrase(&far, ChunkOfBytes("abc"), &internal));
  EXPECT_EQ(BytesOfChunk(internal), "keep");
  FixedPhraseTable near(3);
  ASSERT_TRUE(near.Initialize());
  ASSERT_TRUE(near.AddPhrase("xyz", 3, nullptr));
  ASSERT_TRUE(VariableValueLengthTrie::AddPhrase(&near, ChunkOfBytes("abc"),
                                                 &internal));
  uint32_t id = 0;
  ASSERT_EQ(internal.GetSize(), 4u);
  std::memcpy(&id, internal.GetConstBasePointer(), 4);
  EXPECT_EQ(id, 3u);
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
