#include "i18n/input/engine/hmm/internal/storage/trie_factory.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/storage/darts_clone_trie_testing.h"
#include "i18n/input/engine/hmm/internal/storage/storage_testing.h"
#include "i18n/input/engine/hmm/internal/storage/trie_builder_factory.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/memory_chunk_utils.h"
#include "i18n/input/engine/lib/internal/model_bytes_testing.h"
#include "i18n/input/engine/lib/internal/storage_utils.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using engine_testing::ChunkOfBytes;
using engine_testing::StoredBytesWithNameHeader;
using storage_testing::BytesOfChunk;
using storage_testing::ValueBytesOfKey;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

using Entry = TrieBuilderInterface::Entry;
using Options = TrieBuilderInterface::Options;

MemoryChunk IntChunk(int32_t value) {
  return memory_chunk_utils::ToMemoryChunk(value);
}

Entry EntryOf(absl::string_view key, const MemoryChunk& value,
              float weight = 0) {
  Entry entry;
  entry.key = key;
  entry.values.push_back(value);
  entry.weight = weight;
  return entry;
}

std::unique_ptr<TrieInterface> Built(const std::string& type,
                                     const Options& options,
                                     std::vector<Entry>* entries) {
  const std::unique_ptr<TrieBuilderInterface> builder(
      TrieBuilderFactory::CreateBuilderByTrieName(type));
  if (builder == nullptr) return nullptr;
  return std::unique_ptr<TrieInterface>(builder->Build(options, entries));
}

TEST(TrieFactoryTest, CreatesEmptyTriesOfTheFourNames) {
  for (const char* name :
       {"DATrie", "DartsCloneTrie", "MarisaTrie", "VariableValueLengthTrie"}) {
    absl::CaptureLogSink capture;
    const std::unique_ptr<TrieInterface> trie(
        TrieFactory::CreateByTypeName(name));
    ASSERT_NE(trie, nullptr) << name;
    EXPECT_EQ(trie->GetClassName(), name);
    EXPECT_EQ(trie->Size(), 0u) << name;
    EXPECT_EQ(trie->GetSerializedSizeInBytes(), 0u) << name;
    EXPECT_EQ(trie->GetKeyIterator(TrieInterface::kExactMatch), nullptr);
    EXPECT_TRUE(TrieFactory::IsValidTypeName(name));
    EXPECT_THAT(capture.Messages(), IsEmpty()) << name;
  }
  for (const char* name : {"datrie", "DATrie ", ""}) {
    absl::CaptureLogSink capture;
    EXPECT_EQ(TrieFactory::CreateByTypeName(name), nullptr);
    EXPECT_FALSE(TrieFactory::IsValidTypeName(name));
    EXPECT_THAT(capture.Messages(),
                ElementsAre(std::string("Invalid trie type name: ") + name,
                            std::string("Invalid trie type name: ") + name));
  }
}

TEST(TrieFactoryTest, BuildersByTrieName) {
  for (const char* name : {"DATrie", "MarisaTrie", "VariableValueLengthTrie"}) {
    EXPECT_NE(std::unique_ptr<TrieBuilderInterface>(
                  TrieBuilderFactory::CreateBuilderByTrieName(name)),
              nullptr)
        << name;
  }
  absl::CaptureLogSink capture;
  EXPECT_EQ(TrieBuilderFactory::CreateBuilderByTrieName("DartsCloneTrie"),
            nullptr);
  EXPECT_THAT(capture.Messages(),
              ElementsAre("Does not support building darts-clone in client."));
  EXPECT_EQ(TrieBuilderFactory::CreateBuilderByTrieName("datrie"), nullptr);
  EXPECT_EQ(TrieBuilderFactory::CreateBuilderByTrieName("Unknown"), nullptr);
  EXPECT_EQ(capture.Messages().size(), 1u);

  const Options options;
  ASSERT_EQ(options.alphabet.size(), 255u);
  EXPECT_EQ(options.alphabet.front(), 1);
  EXPECT_EQ(options.alphabet.back(), 255);
  EXPECT_EQ(options.wildcard, 0u);
  EXPECT_EQ(options.key_order, TrieBuilderInterface::kAlphabetOrder);
  EXPECT_EQ(options.value_length, -1);
}

TEST(DATrieBuilderTest, KeysGetTheirLastValueAndTheirNodeIds) {
  const std::vector<std::string> keys = {"b", "ab", "abc", "ab", "x"};
  std::vector<Entry> entries;
  for (size_t i = 0; i < keys.size(); ++i) {
    entries.push_back(EntryOf(keys[i], IntChunk(static_cast<int32_t>(10 + i))));
  }
  // Only the first 4 bytes count.
  entries[4].values[0] = ChunkOfBytes(std::string("\x07\0\0\0tail", 8));
  absl::CaptureLogSink capture;
  const std::unique_ptr<TrieInterface> trie =
      Built("DATrie", Options(), &entries);
  ASSERT_NE(trie, nullptr);
  EXPECT_EQ(trie->GetClassName(), "DATrie");
  EXPECT_EQ(trie->Size(), 4u);
  EXPECT_THAT(capture.Messages(), ElementsAre("Duplicated entry: ab, 11"));
  for (const Entry& entry : entries) {
    uint32_t id = 0;
    ASSERT_TRUE(trie->GetNodeId(entry.key, &id)) << entry.key;
    EXPECT_EQ(entry.node_id, id) << entry.key;
  }
  int32_t value = 0;
  std::memcpy(&value, ValueBytesOfKey(*trie, "ab").data(), 4);
  EXPECT_EQ(value, 13);
  std::memcpy(&value, ValueBytesOfKey(*trie, "x").data(), 4);
  EXPECT_EQ(value, 7);

  std::vector<Entry> none;
  const std::unique_ptr<TrieInterface> empty =
      Built("DATrie", Options(), &none);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->Size(), 0u);
  EXPECT_GT(empty->GetSerializedSizeInBytes(), 0u);
}

TEST(DATrieBuilderTest, RefusedBuilds) {
  std::vector<Entry> entries = {EntryOf("a", IntChunk(1))};
  Options weight_order;
  weight_order.key_order = TrieBuilderInterface::kWeightOrder;
  absl::CaptureLogSink capture;
  EXPECT_EQ(Built("DATrie", weight_order, &entries), nullptr);
  EXPECT_THAT(capture.Messages(),
              Contains("Da trie only supports output keys in alphabet order."));
  EXPECT_EQ(Built("DATrie", Options(), nullptr), nullptr);

  // A value of 2 bytes would be read past its end.
  std::vector<Entry> short_value = {EntryOf("a", IntChunk(1)),
                                    EntryOf("b", ChunkOfBytes("xy"))};
  EXPECT_EQ(Built("DATrie", Options(), &short_value), nullptr);
  EXPECT_THAT(capture.Messages(), Contains(HasSubstr(": b")));

  std::vector<Entry> two_values = {EntryOf("a", IntChunk(1))};
  two_values[0].values.push_back(IntChunk(2));
  EXPECT_EQ(Built("DATrie", Options(), &two_values), nullptr);
  EXPECT_THAT(capture.Messages(),
              Contains("Each key should contains only 1 value."));

  // A key outside the alphabet is left out; the rest is built.
  Options letters;
  letters.alphabet = {'a', 'b'};
  std::vector<Entry> outside = {EntryOf("ab", IntChunk(1)),
                                EntryOf("az", IntChunk(2))};
  const std::unique_ptr<TrieInterface> trie =
      Built("DATrie", letters, &outside);
  ASSERT_NE(trie, nullptr);
  EXPECT_EQ(trie->Size(), 1u);
  EXPECT_THAT(capture.Messages(), Contains("Failed to insert key: az"));
  EXPECT_THAT(capture.Messages(), Contains("Failed to insert entry: az, 2"));
  EXPECT_EQ(outside[1].node_id, 0u);
}

TEST(MarisaTrieBuilderTest, ValuesByKeyIdAndTheLastOfADuplicate) {
  std::vector<Entry> entries = {EntryOf("kb", ChunkOfBytes("1111")),
                                EntryOf("ka", ChunkOfBytes("2222")),
                                EntryOf("kb", ChunkOfBytes("3333"))};
  absl::CaptureLogSink capture;
  const std::unique_ptr<TrieInterface> trie =
      Built("MarisaTrie", Options(), &entries);
  ASSERT_NE(trie, nullptr);
  EXPECT_EQ(trie->GetClassName(), "MarisaTrie");
  EXPECT_EQ(trie->Size(), 2u);
  EXPECT_THAT(capture.Messages(),
              ElementsAre("The key set may contain duplicated entries: input 3 "
                          "vs. output 2"));
  EXPECT_EQ(ValueBytesOfKey(*trie, "kb"), "3333");
  EXPECT_EQ(ValueBytesOfKey(*trie, "ka"), "2222");
  for (const Entry& entry : entries) {
    uint32_t id = 0;
    ASSERT_TRUE(trie->GetNodeId(entry.key, &id));
    EXPECT_EQ(entry.node_id, id);
  }

  // Empty values: keys only.
  std::vector<Entry> words = {EntryOf("b", MemoryChunk()),
                              EntryOf("a", MemoryChunk())};
  const std::unique_ptr<TrieInterface> keys_only =
      Built("MarisaTrie", Options(), &words);
  ASSERT_NE(keys_only, nullptr);
  EXPECT_EQ(keys_only->Size(), 2u);
  EXPECT_NE(words[0].node_id, words[1].node_id);
}

TEST(MarisaTrieBuilderTest, WeightOrderPutsHeavierChildrenFirst) {
  auto root_children = [](const TrieInterface& trie) {
    uint32_t root = 0;
    std::vector<std::string> labels;
    std::vector<uint32_t> children;
    if (!trie.GetRootTraversableNodeId(&root) ||
        !trie.GetChildrenByTraversableNodeId(root, &labels, &children)) {
      labels.clear();
    }
    return labels;
  };
  std::vector<Entry> entries = {EntryOf("a", ChunkOfBytes("A"), 1),
                                EntryOf("b", ChunkOfBytes("B"), 5),
                                EntryOf("c", ChunkOfBytes("C"), 3)};
  Options options;
  options.key_order = TrieBuilderInterface::kWeightOrder;
  const std::unique_ptr<TrieInterface> by_weight =
      Built("MarisaTrie", options, &entries);
  ASSERT_NE(by_weight, nullptr);
  EXPECT_THAT(root_children(*by_weight), ElementsAre("b", "c", "a"));
  EXPECT_EQ(ValueBytesOfKey(*by_weight, "c"), "C");
  const std::unique_ptr<TrieInterface> by_label =
      Built("MarisaTrie", Options(), &entries);
  ASSERT_NE(by_label, nullptr);
  EXPECT_THAT(root_children(*by_label), ElementsAre("a", "b", "c"));
}

TEST(MarisaTrieBuilderTest, RefusedBuilds) {
  absl::CaptureLogSink capture;
  std::vector<Entry> none;
  EXPECT_EQ(Built("MarisaTrie", Options(), &none), nullptr);
  EXPECT_EQ(Built("MarisaTrie", Options(), nullptr), nullptr);
  std::vector<Entry> lengths = {EntryOf("a", ChunkOfBytes("1234")),
                                EntryOf("b", ChunkOfBytes("12345"))};
  EXPECT_EQ(Built("MarisaTrie", Options(), &lengths), nullptr);
  EXPECT_THAT(capture.Messages(),
              ElementsAre("Length of each value should be same."));
  std::vector<Entry> no_value = {EntryOf("a", ChunkOfBytes("1"))};
  no_value[0].values.clear();
  EXPECT_EQ(Built("MarisaTrie", Options(), &no_value), nullptr);
  EXPECT_THAT(capture.Messages(),
              Contains("Each key should contains only 1 value."));
}

// Every kind of trie, written behind its class-name header, comes back
// through the factory with the same keys, node ids and values.
TEST(TrieFactoryTest, StoredTriesOfEveryKindRoundTrip) {
  const std::vector<std::string> keys = {"a", "ab", "abc", "b", "xyz"};
  std::vector<std::pair<std::string, std::unique_ptr<TrieInterface>>> tries;

  std::vector<Entry> int_entries;
  for (size_t i = 0; i < keys.size(); ++i) {
    int_entries.push_back(EntryOf(keys[i], IntChunk(static_cast<int32_t>(i))));
  }
  tries.emplace_back("DATrie", Built("DATrie", Options(), &int_entries));

  std::vector<darts_clone_trie_testing::TrieEntry> darts_entries;
  for (const std::string& key : keys) {
    darts_entries.push_back({key, "v" + key, 0});
  }
  tries.emplace_back(
      "DartsCloneTrie",
      darts_clone_trie_testing::AssembledDartsCloneTrie(darts_entries, 4));

  std::vector<std::string> values;
  for (const std::string& key : keys) {
    values.push_back((key + "___").substr(0, 3));
  }
  std::vector<Entry> text_entries;
  for (size_t i = 0; i < keys.size(); ++i) {
    text_entries.push_back(EntryOf(keys[i], ChunkOfBytes(values[i])));
  }
  tries.emplace_back("MarisaTrie",
                     Built("MarisaTrie", Options(), &text_entries));
  for (const char* inner : {"DATrie", "MarisaTrie"}) {
    Options options;
    options.inner_trie_type = inner;
    options.value_length = 3;
    tries.emplace_back(
        "VariableValueLengthTrie",
        Built("VariableValueLengthTrie", options, &text_entries));
  }

  for (const auto& named : tries) {
    const TrieInterface* trie = named.second.get();
    ASSERT_NE(trie, nullptr) << named.first;
    EXPECT_EQ(trie->GetClassName(), named.first);
    const std::string stored = StoredBytesWithNameHeader(*trie);
    ASSERT_FALSE(stored.empty()) << named.first;
    uint64_t position = 0;
    const std::unique_ptr<TrieInterface> loaded =
        engine::storage_utils::CreateModelWithNameHeaderAligned<TrieInterface,
                                                                TrieFactory>(
            ChunkOfBytes(stored), 8, &position);
    ASSERT_NE(loaded, nullptr) << named.first;
    EXPECT_EQ(position, stored.size()) << named.first;
    EXPECT_EQ(loaded->GetClassName(), named.first);
    EXPECT_EQ(loaded->Size(), keys.size()) << named.first;
    for (const std::string& key : keys) {
      uint32_t id = 0, loaded_id = 1;
      ASSERT_TRUE(trie->GetNodeId(key, &id)) << named.first << " " << key;
      ASSERT_TRUE(loaded->GetNodeId(key, &loaded_id));
      EXPECT_EQ(loaded_id, id) << named.first << " " << key;
      EXPECT_EQ(ValueBytesOfKey(*loaded, key), ValueBytesOfKey(*trie, key));
      EXPECT_NE(ValueBytesOfKey(*loaded, key), "<none>");
    }
    EXPECT_EQ(ValueBytesOfKey(*loaded, "abcd"), "<none>");
  }
}

TEST(TrieFactoryTest, UnknownOrOverLongNamesLeaveThePosition) {
  const auto header = [](const std::string& name) {
    std::string bytes(4, '\0');
    const uint32_t length = static_cast<uint32_t>(name.size());
    std::memcpy(&bytes[0], &length, 4);
    bytes += name;
    bytes.resize((bytes.size() + 7) / 8 * 8 + 64, '\0');
    return bytes;
  };
  absl::CaptureLogSink capture;
  for (const std::string& name :
       {std::string("LoudsTrie"), std::string(129, 'D'),
        std::string("datrie")}) {
    uint64_t position = 0;
    EXPECT_EQ(
        (engine::storage_utils::CreateModelWithNameHeaderAligned<TrieInterface,
                                                                 TrieFactory>(
            ChunkOfBytes(header(name)), 8, &position)),
        nullptr);
    EXPECT_EQ(position, 0u);
  }
  EXPECT_THAT(capture.Messages(), Contains("Invalid trie type name: datrie"));
  EXPECT_THAT(capture.Messages(),
              Not(Contains(HasSubstr("DDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDDD"))));
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
