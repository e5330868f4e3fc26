#include "i18n/input/engine/hmm/internal/storage/single_trie_mutable_dictionary.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "absl/strings/str_cat.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/storage/bfs_testing.h"
#include "i18n/input/engine/hmm/internal/storage/mutable_dictionary_testing.h"
#include "i18n/input/engine/hmm/internal/storage/static_dictionary_testing.h"
#include "i18n/input/engine/hmm/internal/storage/storage_testing.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "util/task/status_matchers.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using mutable_dictionary_testing::AllEntries;
using mutable_dictionary_testing::CountOfPayload;
using mutable_dictionary_testing::CountPayload;
using mutable_dictionary_testing::CountPayloadEncoder;
using mutable_dictionary_testing::DescribeEntryId;
using mutable_dictionary_testing::EmptyDictionaryOptions;
using mutable_dictionary_testing::MakeEmptySingleTrieMutableDictionary;
using mutable_dictionary_testing::PersistedImage;
using mutable_dictionary_testing::ToLegacyImage;
using mutable_dictionary_testing::VersionHeader;
using DictionaryEditorPtr =
    mutable_dictionary_internal::DestroyingPtr<DictionaryInterface::Editor>;
using static_dictionary_testing::DictionaryBFSIteratorPtr;
using static_dictionary_testing::DictionaryIteratorPtr;
using storage_testing::ChunkOfBytes;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;


// "key=value#count" of the entries an iterator positioned by `query`
// yields.
std::vector<std::string> Described(DictionaryInterface::Iterator* iterator,
                                   absl::string_view query) {
  std::vector<std::string> entries;
  if (!iterator->Push(query)) return entries;
  for (; !iterator->Done(); iterator->Next()) {
    std::string key;
    std::string value;
    MemoryChunk payload;
    EXPECT_TRUE(iterator->GetKey(&key));
    EXPECT_TRUE(iterator->GetValue(&value));
    EXPECT_TRUE(iterator->GetKeyValuePayload(&payload));
    entries.push_back(
        absl::StrCat(key, "=", value, "#", CountOfPayload(payload)));
  }
  return entries;
}

class SingleTrieMutableDictionaryTest : public ::testing::Test {
 protected:
  void SetUp() override { Make(EmptyDictionaryOptions(), nullptr); }

  void Make(const EmptyDictionaryOptions& options,
            const PayloadEncoderInterface* encoder) {
    editor_.reset();
    dictionary_ = MakeEmptySingleTrieMutableDictionary(options);
    ASSERT_NE(dictionary_, nullptr);
    dictionary_->SetPayloadEncoder(encoder);
    editor_.reset(dictionary_->Edit());
    ASSERT_NE(editor_, nullptr);
  }

  bool Add(absl::string_view key, absl::string_view value,
           uint32_t count = 1) {
    return editor_->Add(key, value, CountPayload(count), MemoryChunk());
  }

  bool Has(absl::string_view text) const {
    uint32_t node = 0;
    return dictionary_->trie()->GetNodeId(text, &node);
  }

  std::vector<std::string> KeyEntries(absl::string_view key) const {
    DictionaryIteratorPtr iterator(
        dictionary_->GetKeyIterator(DictionaryInterface::kExactMatch));
    return Described(iterator.get(), key);
  }
  std::vector<std::string> ValueEntries(absl::string_view value) const {
    DictionaryIteratorPtr iterator(
        dictionary_->GetValueIterator(DictionaryInterface::kExactMatch));
    return Described(iterator.get(), value);
  }

  // The merge iterator's entries for one edge 0-1 holding `query`, with a
  // scorer adding the count to the path weight.
  std::vector<std::string> MergedEntries(absl::string_view query,
                                         std::vector<float>* scores) const {
    DictionaryInterface::BFSIteratorOptions options;
    options.lookup_type = DictionaryInterface::kPrefixMatch;
    options.payload_scorer = [](const MemoryChunk& key_value,
                                const MemoryChunk& value) {
      EXPECT_EQ(value.GetSize(), 0u);
      return static_cast<float>(CountOfPayload(key_value));
    };
    DictionaryBFSIteratorPtr iterator(dictionary_->GetBFSKeyIterator(options));
    EXPECT_NE(iterator, nullptr);
    std::vector<std::string> entries;
    if (iterator == nullptr) return entries;
    iterator->Add(bfs_testing::Edge(0, 1, query));
    for (iterator->PrepareEntries(1); !iterator->Done(); iterator->Next()) {
      std::string key;
      std::string value;
      MemoryChunk payload;
      uint64_t id = 0;
      EXPECT_TRUE(iterator->GetKey(&key));
      EXPECT_TRUE(iterator->GetValue(&value));
      EXPECT_TRUE(iterator->GetKeyValuePayload(&payload));
      EXPECT_TRUE(iterator->GetEntryId(&id));
      std::string by_id;
      EXPECT_TRUE(dictionary_->GetValue(id, &by_id));
      EXPECT_EQ(by_id, value);
      entries.push_back(
          absl::StrCat(key, "=", value, "#", CountOfPayload(payload)));
      if (scores != nullptr) scores->push_back(iterator->GetRankingScore());
    }
    return entries;
  }

  std::unique_ptr<SingleTrieMutableDictionary> dictionary_;
  DictionaryEditorPtr editor_;
};

TEST_F(SingleTrieMutableDictionaryTest, AStringThatIsItsOwnValue) {
  ASSERT_TRUE(Add("k", "k", 4));
  EXPECT_EQ(dictionary_->Size(), 1u);
  EXPECT_THAT(KeyEntries("k"), ElementsAre("k=k#4"));
  EXPECT_THAT(ValueEntries("k"), ElementsAre("k=k#4"));
  uint32_t node = 0;
  ASSERT_TRUE(dictionary_->trie()->GetNodeId("k", &node));
  EXPECT_EQ(dictionary_->GetCorrespondingSize(
                DictionaryInterface::KeyEntryId(node, 0)),
            1);
  ASSERT_TRUE(Add("k", "k", 6));  // an update
  EXPECT_EQ(dictionary_->Size(), 1u);
  EXPECT_THAT(KeyEntries("k"), ElementsAre("k=k#6"));
  ASSERT_TRUE(editor_->Remove("k", "k"));
  EXPECT_FALSE(Has("k"));
  EXPECT_EQ(dictionary_->Size(), 0u);
}

TEST_F(SingleTrieMutableDictionaryTest, EachIteratorSeesItsOwnRole) {
  ASSERT_TRUE(Add("k", "v", 1));
  ASSERT_TRUE(Add("v", "w", 2));
  EXPECT_THAT(KeyEntries("v"), ElementsAre("v=w#2"));
  EXPECT_THAT(ValueEntries("v"), ElementsAre("k=v#1"));
  EXPECT_THAT(AllEntries(*dictionary_), ElementsAre("k=v", "v=w"));
  // The merge iterator skips the phrase in which v is the value.
  EXPECT_THAT(MergedEntries("v", nullptr), ElementsAre("v=w#2"));
  uint32_t v = 0;
  ASSERT_TRUE(dictionary_->trie()->GetNodeId("v", &v));
  // v's range holds both phrases.
  EXPECT_EQ(dictionary_->GetCorrespondingSize(v), 2);
}

TEST_F(SingleTrieMutableDictionaryTest, EntryIdsOfBothSides) {
  ASSERT_TRUE(Add("k", "abc", 3));
  DictionaryIteratorPtr keys(
      dictionary_->GetKeyIterator(DictionaryInterface::kExactMatch));
  DictionaryIteratorPtr values(
      dictionary_->GetValueIterator(DictionaryInterface::kExactMatch));
  ASSERT_TRUE(keys->Push("k"));
  ASSERT_TRUE(values->Push("abc"));
  uint64_t key_id = 0;
  uint64_t value_id = 0;
  ASSERT_TRUE(keys->GetEntryId(&key_id));
  ASSERT_TRUE(values->GetEntryId(&value_id));
  for (const uint64_t id : {key_id, value_id}) {
    EXPECT_EQ(DescribeEntryId(*dictionary_, id), "k=abc#3");
    MemoryChunk payload;
    EXPECT_TRUE(dictionary_->GetKeyValuePayload(id, nullptr));
    EXPECT_FALSE(dictionary_->GetValuePayload(id, &payload));
    uint16_t fingerprint = 0;
    ASSERT_TRUE(dictionary_->GetValueFingerprint(id, &fingerprint));
    EXPECT_EQ(fingerprint, 0x298B);
    EXPECT_EQ(DescribeEntryId(*dictionary_, id + (uint64_t{1} << 32)),
              "?=?#?");
  }
  for (DictionaryInterface::Iterator* iterator : {keys.get(), values.get()}) {
    MemoryChunk payload = CountPayload(9);
    EXPECT_TRUE(iterator->GetValuePayload(&payload));
    EXPECT_EQ(payload.GetSize(), 0u);
    EXPECT_TRUE(iterator->GetValuePayload(nullptr));
    uint16_t fingerprint = 0;
    ASSERT_TRUE(iterator->GetValueFingerprint(&fingerprint));
    EXPECT_EQ(fingerprint, 0x298B);
  }
  MemoryChunk payload;
  ASSERT_TRUE(dictionary_->GetKeyValuePayloadByString("k", "abc", &payload));
  EXPECT_EQ(CountOfPayload(payload), 3u);
  EXPECT_FALSE(dictionary_->GetKeyValuePayloadByString("abc", "k", &payload));
}

TEST(SingleTrieMutableDictionaryFourByteTest, KeepsOnlyTheRangeWord) {
  // A variable-value-length trie refuses values of another length.
  for (const bool variable_length : {false, true}) {
    SCOPED_TRACE(variable_length);
    EmptyDictionaryOptions options;
    options.value_fingerprints = false;
    options.key_fingerprints = true;
    options.variable_length_tries = variable_length;
    auto dictionary = MakeEmptySingleTrieMutableDictionary(options);
    ASSERT_NE(dictionary, nullptr);
    DictionaryEditorPtr editor(dictionary->Edit());
    ASSERT_TRUE(editor->Add("k", "v", CountPayload(2), MemoryChunk()));
    ASSERT_TRUE(editor->Add("k", "k", CountPayload(3), MemoryChunk()));
    EXPECT_THAT(AllEntries(*dictionary), ElementsAre("k=v", "k=k"));
    DictionaryIteratorPtr keys(
        dictionary->GetKeyIterator(DictionaryInterface::kExactMatch));
    ASSERT_TRUE(keys->Push("k"));
    uint16_t fingerprint = 0;
    EXPECT_FALSE(keys->GetValueFingerprint(&fingerprint));
  }
}

TEST_F(SingleTrieMutableDictionaryTest, PayloadRules) {
  EXPECT_FALSE(editor_->Add("k", "v", CountPayload(1), CountPayload(1)));
  EXPECT_FALSE(editor_->Add("k", "v", MemoryChunk(), MemoryChunk()));
  EXPECT_FALSE(Has("k"));
  ASSERT_TRUE(Add("k", "v", 1));
  // Update ignores the value payload; a missing pair is refused.
  EXPECT_TRUE(editor_->Update("k", "v", CountPayload(7), CountPayload(1)));
  EXPECT_THAT(KeyEntries("k"), ElementsAre("k=v#7"));
  EXPECT_FALSE(editor_->Update("k", "w", CountPayload(7), MemoryChunk()));
  EXPECT_FALSE(Has("w"));
  EXPECT_FALSE(editor_->UpdateValuePayload("v", MemoryChunk()));
  EXPECT_FALSE(editor_->Remove("k"));
  EXPECT_FALSE(editor_->Remove("k", "w"));
  EXPECT_EQ(dictionary_->Size(), 1u);
}

TEST_F(SingleTrieMutableDictionaryTest, FullRangeTakesBackANewValue) {
  for (int i = 0; i < 511; ++i) {
    ASSERT_TRUE(Add("k", absl::StrCat("v", i))) << i;
  }
  EXPECT_FALSE(Add("k", "new"));
  EXPECT_FALSE(Has("new"));
  EXPECT_FALSE(Add("k", "k"));
  EXPECT_EQ(dictionary_->Size(), 511u);
}

TEST_F(SingleTrieMutableDictionaryTest, EditsSurviveNodeMoves) {
  std::map<std::string, std::string> pairs;
  for (int i = 0; i < 80; ++i) {
    const std::string key = absl::StrCat("k", i % 9, "x", i);
    const std::string value = absl::StrCat("v", i * 31 % 13, "y", i % 4);
    ASSERT_TRUE(Add(key, value, i));
    pairs[key] = value;
  }
  for (int i = 0; i < 80; i += 3) {
    const std::string key = absl::StrCat("k", i % 9, "x", i);
    ASSERT_TRUE(editor_->Remove(key, pairs[key])) << key;
    pairs.erase(key);
  }
  std::vector<std::string> expected;
  for (const auto& [key, value] : pairs) expected.push_back(key + "=" + value);
  std::vector<std::string> keys_only;
  for (const std::string& entry : AllEntries(*dictionary_)) {
    if (entry[0] == 'k') keys_only.push_back(entry);
  }
  EXPECT_THAT(keys_only, ElementsAreArray(expected));
  EXPECT_EQ(dictionary_->Size(), pairs.size());
  for (const auto& [key, value] : pairs) {
    EXPECT_THAT(ValueEntries(value), ::testing::Contains(::testing::StartsWith(
                                         key + "=" + value + "#")));
  }
}

TEST_F(SingleTrieMutableDictionaryTest, RangesFollowTheEncodersCounts) {
  const CountPayloadEncoder encoder;
  Make(EmptyDictionaryOptions(), &encoder);
  ASSERT_TRUE(Add("k", "a", 1));
  ASSERT_TRUE(Add("k", "b", 5));
  ASSERT_TRUE(Add("k", "c", 3));
  EXPECT_THAT(KeyEntries("k"), ElementsAre("k=b#5", "k=c#3", "k=a#1"));
  ASSERT_TRUE(editor_->UpdateKeyValuePayload("k", "a", CountPayload(9)));
  EXPECT_THAT(KeyEntries("k"), ElementsAre("k=a#9", "k=b#5", "k=c#3"));
  // The value's range is re-sorted too.
  ASSERT_TRUE(Add("j", "b", 2));
  EXPECT_THAT(ValueEntries("b"), ElementsAre("k=b#5", "j=b#2"));
  ASSERT_TRUE(editor_->UpdateKeyValuePayload("j", "b", CountPayload(8)));
  EXPECT_THAT(ValueEntries("b"), ElementsAre("j=b#8", "k=b#5"));
  ASSERT_TRUE(editor_->Remove("k", "a"));
  EXPECT_THAT(KeyEntries("k"), ElementsAre("k=b#5", "k=c#3"));

  ASSERT_TRUE(Add("ka", "x", 4));
  std::vector<float> scores;
  const std::vector<std::string> merged = MergedEntries("k", &scores);
  EXPECT_THAT(merged, ElementsAre("k=b#5", "ka=x#4", "k=c#3"));
  EXPECT_TRUE(std::is_sorted(scores.rbegin(), scores.rend())) << scores[0];
}

TEST_F(SingleTrieMutableDictionaryTest, BFSIteratorByScorer) {
  ASSERT_TRUE(Add("ab", "x", 3));
  DictionaryInterface::BFSIteratorOptions options;
  DictionaryBFSIteratorPtr plain(dictionary_->GetBFSKeyIterator(options));
  ASSERT_NE(plain, nullptr);
  plain->Add(bfs_testing::Edge(0, 1, "ab", -2));
  plain->PrepareEntries(1);
  ASSERT_FALSE(plain->Done());
  EXPECT_EQ(plain->GetRankingScore(), 0);
  uint32_t status = 0;
  ASSERT_TRUE(plain->GetStatusId(&status));
  std::vector<lib::lattice::EdgeStub> path;
  EXPECT_TRUE(plain->GetReversedLatticeEdgePath(status, &path));
  MemoryChunk payload = CountPayload(1);
  EXPECT_TRUE(plain->GetValuePayload(&payload));
  EXPECT_EQ(payload.GetSize(), 0u);
  plain->Next();
  EXPECT_TRUE(plain->Done());

  options.payload_scorer = [](const MemoryChunk& key_value,
                              const MemoryChunk&) {
    return static_cast<float>(CountOfPayload(key_value));
  };
  DictionaryBFSIteratorPtr merged(dictionary_->GetBFSKeyIterator(options));
  ASSERT_NE(merged, nullptr);
  merged->Add(bfs_testing::Edge(0, 1, "ab", -2));
  merged->PrepareEntries(1);
  ASSERT_FALSE(merged->Done());
  EXPECT_FLOAT_EQ(merged->GetRankingScore(), 1);  // -2 + 3
  EXPECT_TRUE(merged->IsKeyExactMatch());
  ASSERT_TRUE(merged->GetStatusId(&status));
  EXPECT_FALSE(merged->GetReversedLatticeEdgePath(status, &path));
  merged->ResetFrom(0);
  EXPECT_TRUE(merged->Done());
  merged->Add(bfs_testing::Edge(0, 1, "zz"));
  merged->PrepareEntries(1);
  EXPECT_TRUE(merged->Done());
  EXPECT_THAT(MergedEntries("q", nullptr), IsEmpty());
}

TEST_F(SingleTrieMutableDictionaryTest, PersistsAndLoadsLegacyImages) {
  EmptyDictionaryOptions options;
  options.token_category = 5;
  Make(options, nullptr);
  ASSERT_TRUE(Add("k", "v", 1));
  ASSERT_TRUE(Add("v", "v", 2));
  const std::string image = PersistedImage(*dictionary_);
  EXPECT_EQ(image.size(), dictionary_->GetSerializedSizeInBytes());
  SingleTrieMutableDictionary loaded;
  ASSERT_OK_AND_ASSIGN(const size_t used,
                       loaded.LoadFromMemoryChunk(ChunkOfBytes(image), ""));
  EXPECT_EQ(used, image.size());
  EXPECT_THAT(AllEntries(loaded), ElementsAre("k=v", "v=v"));
  EXPECT_EQ(loaded.GetSupportedTokenCategory(), 5);

  const std::string legacy = ToLegacyImage(image);
  const DataVersionHeader old_header = VersionHeader(2);
  SingleTrieMutableDictionary old;
  EXPECT_EQ(old.Load(ChunkOfBytes(legacy), old_header), legacy.size());
  EXPECT_EQ(old.GetSerializedSizeInBytes(old_header), legacy.size());
  EXPECT_EQ(old.GetSupportedTokenCategory(), 0);
  EXPECT_EQ(old.Size(), 2u);
  EXPECT_THAT(AllEntries(old), ElementsAre("k=v", "v=v"));
  MemoryChunk chunk;
  MemoryChunkStoragePersister persister(&chunk);
  ASSERT_TRUE(old.Persist(&persister, old_header));
  EXPECT_EQ(storage_testing::BytesOfChunk(chunk), legacy);
}

TEST_F(SingleTrieMutableDictionaryTest, CutImagesFailByPart) {
  ASSERT_TRUE(Add("k", "v", 1));
  const std::string image = PersistedImage(*dictionary_);
  using namespace mutable_dictionary_internal;  // NOLINT: the part sizes
  const uint64_t meta = MetaDataSize(dictionary_->meta_data(),
                                     VersionHeader(3));
  const uint64_t trie = NamedTrieSize(*dictionary_->trie());
  const uint64_t ranges = RangeTableSize(*dictionary_->range_table());
  struct Case {
    uint64_t cut;
    const char* message;
  };
  SingleTrieMutableDictionary loaded;
  ASSERT_OK(loaded.LoadFromMemoryChunk(ChunkOfBytes(image), ""));
  for (const Case& c : std::vector<Case>{
           {meta - 1, "Failed to read in the meta_data."},
           {meta + trie / 2, "Failed to load the trie."},
           {meta + trie + ranges - 1, "Failed to load the range table."},
           {image.size() - 1, "Failed to load the phrase table."}}) {
    const absl::StatusOr<size_t> result =
        loaded.LoadFromMemoryChunk(ChunkOfBytes(image.substr(0, c.cut)), "");
    ASSERT_FALSE(result.ok()) << c.cut;
    EXPECT_EQ(result.status().message(),
              absl::StrCat("[SingleTrieMutableDictionary] ", c.message));
  }
  EXPECT_EQ(
      loaded.LoadFromMemoryChunkWithVersion(ChunkOfBytes("short"),
                                            VersionHeader(1))
          .status()
          .message(),
      "[SingleTrieMutableDictionary] Failed to read in the meta data.");
  EXPECT_THAT(AllEntries(loaded), ElementsAre("k=v"));
  EXPECT_EQ(loaded.GetTraversableLexiconInterface(nullptr), nullptr);
}

// The editor sizes its scratch phrase from the key-value payload size, so
// a size the phrase table cannot hold is refused at load; the value payload
// size is carried only.
TEST_F(SingleTrieMutableDictionaryTest, PayloadSizesThePhrasesCannotHold) {
  ASSERT_TRUE(Add("k", "v", 1));
  const std::string image = PersistedImage(*dictionary_);
  struct Case {
    int32_t key_value_bytes;
    int32_t value_bytes;
    uint32_t major_version;
    bool loads;
  };
  for (const Case& c : std::vector<Case>{{0x7FFFFFFF, 0, 3, false},
                                         {0x7FFFFFFF, 0, 2, false},
                                         {0, 0, 3, false},
                                         {4, 0x7FFFFFFF, 3, true},
                                         {4, 0x7FFFFFFF, 2, true}}) {
    SCOPED_TRACE(absl::StrCat(c.key_value_bytes, " ", c.value_bytes, " v",
                              c.major_version));
    const std::string damaged = mutable_dictionary_testing::WithMetaData(
        image, VersionHeader(c.major_version),
        [&c](proto::MutableDictionaryMetaData* meta_data) {
          meta_data->set_bytes_per_key_value_payload(c.key_value_bytes);
          meta_data->set_bytes_per_value_payload(c.value_bytes);
        });
    ASSERT_FALSE(damaged.empty());
    SingleTrieMutableDictionary loaded;
    ASSERT_OK(loaded.LoadFromMemoryChunk(ChunkOfBytes(image), ""));
    const absl::StatusOr<size_t> result = loaded.LoadFromMemoryChunkWithVersion(
        ChunkOfBytes(damaged), VersionHeader(c.major_version));
    if (c.loads) {
      EXPECT_OK(result);
      DictionaryEditorPtr editor(loaded.Edit());
      ASSERT_NE(editor, nullptr);
      EXPECT_TRUE(editor->Add("v", "w", CountPayload(2), MemoryChunk()));
    } else {
      ASSERT_FALSE(result.ok());
      EXPECT_EQ(result.status().message(),
                "[SingleTrieMutableDictionary] Failed to load the phrase "
                "table.");
      EXPECT_EQ(loaded.GetBytesPerKeyValuePayload(), 4);
    }
    const std::vector<std::string> entries =
        c.loads ? std::vector<std::string>{"k=v", "v=w"}
                : std::vector<std::string>{"k=v"};
    EXPECT_EQ(AllEntries(loaded), entries);
  }
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
