#include "i18n/input/engine/hmm/internal/storage/mutable_dictionary.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/strings/str_cat.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/gesture/proto/dictionary_based_lexicon_config.pb.h"
#include "i18n/input/engine/hmm/internal/storage/bfs_testing.h"
#include "i18n/input/engine/hmm/internal/storage/mutable_dictionary_testing.h"
#include "i18n/input/engine/hmm/internal/storage/static_dictionary_testing.h"
#include "i18n/input/engine/hmm/internal/storage/storage_testing.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "keyboard/decoder/lexicon_interface.h"
#include "util/task/status_matchers.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using mutable_dictionary_testing::AllEntries;
using mutable_dictionary_testing::BytesPayload;
using mutable_dictionary_testing::CountOfPayload;
using mutable_dictionary_testing::CountPayload;
using mutable_dictionary_testing::DescribeEntryId;
using mutable_dictionary_testing::EmptyDictionaryOptions;
using mutable_dictionary_testing::MakeEmptyMutableDictionary;
using mutable_dictionary_testing::PersistedImage;
using mutable_dictionary_testing::ToLegacyImage;
using mutable_dictionary_testing::VersionHeader;
using DictionaryEditorPtr =
    mutable_dictionary_internal::DestroyingPtr<DictionaryInterface::Editor>;
using static_dictionary_testing::DictionaryBFSIteratorPtr;
using static_dictionary_testing::DictionaryIteratorPtr;
using storage_testing::BytesOfChunk;
using storage_testing::ChunkOfBytes;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;


constexpr uint64_t kKeySide = DictionaryInterface::kKeyEntryBit;

// A two-trie dictionary with 4-byte key-value and 2-byte value payloads.
class MutableDictionaryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dictionary_ = MakeEmptyMutableDictionary();
    ASSERT_NE(dictionary_, nullptr);
    editor_.reset(dictionary_->Edit());
    ASSERT_NE(editor_, nullptr);
  }

  bool Add(absl::string_view key, absl::string_view value, uint32_t count = 1,
           uint8_t value_seed = 0) {
    return editor_->Add(key, value, CountPayload(count),
                        BytesPayload(2, value_seed));
  }

  bool HasKey(absl::string_view key) const {
    uint32_t node = 0;
    return dictionary_->key_trie()->GetNodeId(key, &node);
  }
  bool HasValue(absl::string_view value) const {
    uint32_t node = 0;
    return dictionary_->value_trie()->GetNodeId(value, &node);
  }

  // Entry ids of a key's entries, from the key iterator.
  std::vector<uint64_t> KeyEntryIds(absl::string_view key) const {
    std::vector<uint64_t> ids;
    DictionaryIteratorPtr iterator(
        dictionary_->GetKeyIterator(DictionaryInterface::kExactMatch));
    if (!iterator->Push(key)) return ids;
    for (; !iterator->Done(); iterator->Next()) {
      uint64_t id = 0;
      if (iterator->GetEntryId(&id)) ids.push_back(id);
    }
    return ids;
  }

  uint64_t ValueEntryId(absl::string_view value) const {
    DictionaryIteratorPtr iterator(
        dictionary_->GetValueIterator(DictionaryInterface::kExactMatch));
    uint64_t id = 0;
    EXPECT_TRUE(iterator->Push(value));
    EXPECT_TRUE(iterator->GetEntryId(&id));
    return id;
  }

  std::unique_ptr<MutableDictionary> dictionary_;
  DictionaryEditorPtr editor_;
};

TEST_F(MutableDictionaryTest, AddCountsEntriesFromBothSides) {
  ASSERT_TRUE(Add("k", "v1"));
  EXPECT_EQ(dictionary_->Size(), 1u);
  ASSERT_TRUE(Add("k", "v2"));
  ASSERT_TRUE(Add("j", "v1"));
  EXPECT_EQ(dictionary_->Size(), 3u);
  EXPECT_EQ(dictionary_->GetCorrespondingSize(KeyEntryIds("k")[0]), 2);
  EXPECT_EQ(dictionary_->GetCorrespondingSize(ValueEntryId("v1")), 2);
  EXPECT_EQ(dictionary_->GetCorrespondingSize(ValueEntryId("v2")), 1);
  EXPECT_THAT(AllEntries(*dictionary_),
              ElementsAre("j=v1", "k=v1", "k=v2"));
}

TEST_F(MutableDictionaryTest, AddOfAnExistingPairReplacesBothPayloads) {
  ASSERT_TRUE(Add("k", "v", 3, 10));
  ASSERT_TRUE(Add("k", "v", 9, 20));
  EXPECT_EQ(dictionary_->Size(), 1u);
  const uint64_t id = KeyEntryIds("k")[0];
  MemoryChunk payload;
  ASSERT_TRUE(dictionary_->GetKeyValuePayload(id, &payload));
  EXPECT_EQ(CountOfPayload(payload), 9u);
  ASSERT_TRUE(dictionary_->GetValuePayload(id, &payload));
  EXPECT_EQ(BytesOfChunk(payload), BytesOfChunk(BytesPayload(2, 20)));
  ASSERT_TRUE(dictionary_->GetKeyValuePayloadByString("k", "v", &payload));
  EXPECT_EQ(CountOfPayload(payload), 9u);
}

TEST_F(MutableDictionaryTest, RefusedEditsChangeNothing) {
  ASSERT_TRUE(Add("k", "v", 3));
  const std::string before = PersistedImage(*dictionary_);
  // Payloads of other sizes than the metadata's.
  EXPECT_FALSE(editor_->Add("k", "v", BytesPayload(3, 0), BytesPayload(2, 0)));
  EXPECT_FALSE(editor_->Add("n", "w", CountPayload(1), BytesPayload(1, 0)));
  EXPECT_FALSE(editor_->Add("n", "w", CountPayload(1), MemoryChunk()));
  // Updates of pairs that do not exist, also of a known key or value.
  EXPECT_FALSE(editor_->Update("n", "w", CountPayload(1), BytesPayload(2, 0)));
  EXPECT_FALSE(editor_->Update("k", "w", CountPayload(1), BytesPayload(2, 0)));
  EXPECT_FALSE(editor_->UpdateKeyValuePayload("n", "v", CountPayload(1)));
  EXPECT_FALSE(editor_->UpdateValuePayload("w", BytesPayload(2, 0)));
  EXPECT_FALSE(editor_->Remove("k"));
  EXPECT_FALSE(editor_->Remove("k", "w"));
  EXPECT_EQ(PersistedImage(*dictionary_), before);
  EXPECT_FALSE(HasKey("n"));
  EXPECT_FALSE(HasValue("w"));
}

TEST_F(MutableDictionaryTest, UpdatesChangeOnlyTheirPayload) {
  ASSERT_TRUE(Add("k", "v", 3, 10));
  ASSERT_TRUE(editor_->UpdateKeyValuePayload("k", "v", CountPayload(5)));
  const uint64_t id = KeyEntryIds("k")[0];
  MemoryChunk payload;
  ASSERT_TRUE(dictionary_->GetValuePayload(id, &payload));
  EXPECT_EQ(BytesOfChunk(payload), BytesOfChunk(BytesPayload(2, 10)));
  ASSERT_TRUE(editor_->UpdateValuePayload("v", BytesPayload(2, 30)));
  ASSERT_TRUE(dictionary_->GetValuePayload(id, &payload));
  EXPECT_EQ(BytesOfChunk(payload), BytesOfChunk(BytesPayload(2, 30)));
  ASSERT_TRUE(dictionary_->GetKeyValuePayload(id, &payload));
  EXPECT_EQ(CountOfPayload(payload), 5u);
  ASSERT_TRUE(
      editor_->Update("k", "v", CountPayload(6), BytesPayload(2, 40)));
  ASSERT_TRUE(dictionary_->GetKeyValuePayload(id, &payload));
  EXPECT_EQ(CountOfPayload(payload), 6u);
  EXPECT_EQ(dictionary_->Size(), 1u);
}

TEST_F(MutableDictionaryTest, FullRangeRefusesAndTakesBackANewValue) {
  for (int i = 0; i < 511; ++i) {
    ASSERT_TRUE(Add("k", absl::StrCat("v", i))) << i;
  }
  EXPECT_FALSE(Add("k", "new"));
  EXPECT_FALSE(HasValue("new"));
  // A new key for a full value goes too.
  for (int i = 0; i < 510; ++i) {
    ASSERT_TRUE(Add(absl::StrCat("k", i), "v0")) << i;
  }
  EXPECT_FALSE(Add("fresh", "v0"));
  EXPECT_FALSE(HasKey("fresh"));
  EXPECT_EQ(dictionary_->Size(), 1021u);
  EXPECT_EQ(dictionary_->GetCorrespondingSize(KeyEntryIds("k")[0]), 511);
}

TEST_F(MutableDictionaryTest, RemovingTheLastValueRemovesTheKey) {
  ASSERT_TRUE(Add("k", "v1"));
  ASSERT_TRUE(Add("k", "v2"));
  ASSERT_TRUE(Add("j", "v2"));
  ASSERT_TRUE(editor_->Remove("k", "v1"));
  EXPECT_TRUE(HasKey("k"));
  EXPECT_FALSE(HasValue("v1"));
  ASSERT_TRUE(editor_->Remove("k", "v2"));
  EXPECT_FALSE(HasKey("k"));
  EXPECT_TRUE(HasValue("v2"));
  EXPECT_EQ(dictionary_->Size(), 1u);
  EXPECT_THAT(AllEntries(*dictionary_), ElementsAre("j=v2"));
  // The phrases stay, unreferenced; adding again works.
  ASSERT_TRUE(Add("k", "v1"));
  EXPECT_THAT(AllEntries(*dictionary_), ElementsAre("j=v2", "k=v1"));
}

// Many insertions make the double-array tries move nodes; the phrases of
// the other side must follow.
TEST_F(MutableDictionaryTest, EntriesSurviveNodeMoves) {
  std::map<std::string, std::string> pairs;
  for (int i = 0; i < 60; ++i) {
    const std::string key = absl::StrCat("k", i % 7, "x", i);
    const std::string value = absl::StrCat("v", i * 37 % 11, "y", i % 5);
    ASSERT_TRUE(Add(key, value, i));
    pairs[key] = value;
  }
  std::vector<std::string> expected;
  for (const auto& [key, value] : pairs) expected.push_back(key + "=" + value);
  EXPECT_THAT(AllEntries(*dictionary_), ElementsAreArray(expected));
  // Every value-side id leads back to a key that names the value.
  DictionaryIteratorPtr values(
      dictionary_->GetValueIterator(DictionaryInterface::kPrefixMatch));
  ASSERT_TRUE(values->Push(""));
  int seen = 0;
  for (; !values->Done(); values->Next(), ++seen) {
    std::string key;
    std::string value;
    MemoryChunk payload;
    ASSERT_TRUE(values->GetKey(&key));
    ASSERT_TRUE(values->GetValue(&value));
    ASSERT_TRUE(values->GetKeyValuePayload(&payload));
    MemoryChunk by_string;
    ASSERT_TRUE(
        dictionary_->GetKeyValuePayloadByString(key, value, &by_string));
    EXPECT_EQ(BytesOfChunk(payload), BytesOfChunk(by_string));
  }
  EXPECT_EQ(seen, 60);
}

TEST_F(MutableDictionaryTest, BothSidesOfAnEntryIdAnswerAlike) {
  ASSERT_TRUE(Add("k", "a", 1, 1));
  ASSERT_TRUE(Add("k", "abc", 7, 70));
  ASSERT_TRUE(Add("j", "abc", 8, 80));
  const uint64_t key_id = KeyEntryIds("k")[1];
  DictionaryIteratorPtr values(
      dictionary_->GetValueIterator(DictionaryInterface::kExactMatch));
  ASSERT_TRUE(values->Push("abc"));
  uint64_t value_id = 0;
  ASSERT_TRUE(values->GetEntryId(&value_id));  // (k, abc): k came first
  EXPECT_NE(key_id & kKeySide, 0u);
  EXPECT_EQ(value_id & kKeySide, 0u);
  for (const uint64_t id : {key_id, value_id}) {
    EXPECT_EQ(DescribeEntryId(*dictionary_, id), "k=abc#7");
    MemoryChunk payload;
    EXPECT_TRUE(dictionary_->GetKeyValuePayload(id, nullptr));
    // The value's payload is the one its last Add gave.
    ASSERT_TRUE(dictionary_->GetValuePayload(id, &payload));
    EXPECT_EQ(BytesOfChunk(payload), BytesOfChunk(BytesPayload(2, 80)));
    uint16_t fingerprint = 0;
    ASSERT_TRUE(dictionary_->GetValueFingerprint(id, &fingerprint));
    EXPECT_EQ(fingerprint, 0x298B);
  }
  // Positions beyond the node's range, and nodes the trie does not hold.
  MemoryChunk payload;
  uint16_t fingerprint = 0;
  for (const uint64_t id : {key_id + (uint64_t{1} << 32),
                            value_id + (uint64_t{2} << 32)}) {
    EXPECT_EQ(DescribeEntryId(*dictionary_, id), "?=?#?");
    EXPECT_FALSE(dictionary_->GetValuePayload(id, &payload));
    EXPECT_FALSE(dictionary_->GetValueFingerprint(id, &fingerprint));
  }
  EXPECT_EQ(dictionary_->GetCorrespondingSize(kKeySide | 0xFFFFFFF0u), 0);
  EXPECT_EQ(dictionary_->GetCorrespondingSize(0xFFFFFFF0u), 0);
}

TEST(MutableDictionaryFingerprintTest, OffWithoutValueFingerprints) {
  EmptyDictionaryOptions options;
  options.value_fingerprints = false;
  options.key_fingerprints = true;
  auto dictionary = MakeEmptyMutableDictionary(options);
  ASSERT_NE(dictionary, nullptr);
  DictionaryEditorPtr editor(dictionary->Edit());
  ASSERT_TRUE(editor->Add("k", "abc", CountPayload(1), BytesPayload(2, 5)));
  DictionaryIteratorPtr keys(
      dictionary->GetKeyIterator(DictionaryInterface::kExactMatch));
  ASSERT_TRUE(keys->Push("k"));
  uint64_t key_id = 0;
  ASSERT_TRUE(keys->GetEntryId(&key_id));
  uint16_t fingerprint = 0;
  EXPECT_FALSE(dictionary->GetValueFingerprint(key_id, &fingerprint));
  EXPECT_FALSE(keys->GetValueFingerprint(&fingerprint));
  // The value payload then starts right after the range word.
  MemoryChunk payload;
  ASSERT_TRUE(dictionary->GetValuePayload(key_id, &payload));
  EXPECT_EQ(BytesOfChunk(payload), BytesOfChunk(BytesPayload(2, 5)));
}

// Persisting and loading.

TEST_F(MutableDictionaryTest, PersistWritesTheSizeAndReloads) {
  ASSERT_TRUE(Add("k", "v1", 1));
  ASSERT_TRUE(Add("k", "v2", 2));
  ASSERT_TRUE(Add("j", "v2", 3));
  const std::string image = PersistedImage(*dictionary_);
  EXPECT_EQ(image.size(), dictionary_->GetSerializedSizeInBytes());
  EXPECT_EQ(image.size() % 8, 0u);
  MutableDictionary reloaded;
  ASSERT_OK_AND_ASSIGN(const size_t used,
                       reloaded.LoadFromMemoryChunk(ChunkOfBytes(image), ""));
  EXPECT_EQ(used, image.size());
  EXPECT_EQ(reloaded.Size(), 3u);
  EXPECT_THAT(AllEntries(reloaded), ElementsAre("j=v2", "k=v1", "k=v2"));
  MemoryChunk payload;
  ASSERT_TRUE(reloaded.GetKeyValuePayloadByString("j", "v2", &payload));
  EXPECT_EQ(CountOfPayload(payload), 3u);
  // A reloaded dictionary is edited like a built one.
  DictionaryEditorPtr editor(reloaded.Edit());
  ASSERT_NE(editor, nullptr);
  ASSERT_TRUE(editor->Add("i", "v1", CountPayload(4), BytesPayload(2, 0)));
  EXPECT_EQ(reloaded.Size(), 4u);
}

TEST_F(MutableDictionaryTest, LegacyImagesLoadAndPersistInEitherForm) {
  // The legacy block keeps no token category.
  EmptyDictionaryOptions options;
  options.token_category = 5;
  editor_.reset();
  dictionary_ = MakeEmptyMutableDictionary(options);
  ASSERT_NE(dictionary_, nullptr);
  editor_.reset(dictionary_->Edit());
  ASSERT_TRUE(Add("k", "v1", 1));
  ASSERT_TRUE(Add("j", "v2", 2));
  proto::MutableDictionaryMetaData meta_data = dictionary_->meta_data();
  const std::string legacy = ToLegacyImage(PersistedImage(*dictionary_));
  ASSERT_FALSE(legacy.empty());

  MutableDictionary loaded;
  // Read as the message form, the six words are no metadata.
  EXPECT_EQ(loaded.Load(ChunkOfBytes(legacy), VersionHeader(3)), 0u);
  const DataVersionHeader old_header = VersionHeader(2);
  const size_t used = loaded.Load(ChunkOfBytes(legacy), old_header);
  EXPECT_EQ(used, legacy.size());
  EXPECT_EQ(used, loaded.GetSerializedSizeInBytes(old_header));
  EXPECT_EQ(loaded.GetSupportedTokenCategory(), 0);
  EXPECT_TRUE(loaded.meta_data().has_supported_token_category());
  EXPECT_EQ(loaded.Size(), 2u);
  EXPECT_THAT(AllEntries(loaded), ElementsAre("j=v2", "k=v1"));

  // Persist writes the message form, which major version 3 reads.
  MutableDictionary current;
  ASSERT_OK(current.LoadFromMemoryChunk(
      ChunkOfBytes(PersistedImage(loaded)), ""));
  EXPECT_THAT(AllEntries(current), ElementsAre("j=v2", "k=v1"));

  // Under the old header it writes the 24-byte block again.
  MemoryChunk chunk;
  MemoryChunkStoragePersister persister(&chunk);
  ASSERT_TRUE(loaded.Persist(&persister, old_header));
  EXPECT_EQ(BytesOfChunk(chunk), legacy);
  MutableDictionary again;
  EXPECT_EQ(again.Load(chunk, old_header), legacy.size());
  EXPECT_THAT(AllEntries(again), ElementsAre("j=v2", "k=v1"));
  EXPECT_EQ(again.meta_data().num_entries(), meta_data.num_entries());
}

TEST_F(MutableDictionaryTest, CutOrUnknownPartsFailByName) {
  ASSERT_TRUE(Add("k", "v1", 1));
  ASSERT_TRUE(Add("j", "v2", 2));
  const std::string image = PersistedImage(*dictionary_);
  // The part ends, from the sizes the dictionary reports.
  const std::vector<std::string> messages = {
      "Failed to read in the meta_data.",
      "Failed to load the key trie.",
      "Failed to load the value trie.",
      "Failed to load the key-value range table.",
      "Failed to load the value-key range table.",
      "Failed to load the key-value phrase table.",
      "Failed to load the value-key phrase table."};
  using namespace mutable_dictionary_internal;  // NOLINT: the part sizes
  const std::vector<uint64_t> sizes = {
      MetaDataSize(dictionary_->meta_data(), VersionHeader(3)),
      NamedTrieSize(*dictionary_->key_trie()),
      NamedTrieSize(*dictionary_->value_trie()),
      RangeTableSize(*dictionary_->key_value_range_table()),
      RangeTableSize(*dictionary_->value_key_range_table()),
      NamedPhraseTableSize(*dictionary_->key_value_phrase_table()),
      NamedPhraseTableSize(*dictionary_->value_key_phrase_table())};
  MutableDictionary loaded;
  ASSERT_OK(loaded.LoadFromMemoryChunk(ChunkOfBytes(image), ""));
  uint64_t start = 0;
  for (size_t part = 0; part < sizes.size(); ++part) {
    // Cut inside the part, and just before its padding ends.
    for (const uint64_t cut : {start + sizes[part] / 2,
                               start + sizes[part] - 1}) {
      const absl::StatusOr<size_t> result =
          loaded.LoadFromMemoryChunk(ChunkOfBytes(image.substr(0, cut)), "");
      ASSERT_FALSE(result.ok()) << part << " " << cut;
      EXPECT_EQ(result.status().code(), absl::StatusCode::kInternal);
      EXPECT_EQ(result.status().message(),
                absl::StrCat("[MutableDictionary] ", messages[part]))
          << cut;
    }
    start += sizes[part];
  }
  EXPECT_EQ(start, image.size());
  // The earlier dictionary stays.
  EXPECT_THAT(AllEntries(loaded), ElementsAre("j=v2", "k=v1"));

  // A trie class the factory does not know.
  std::string renamed = image;
  const size_t name = renamed.find("DATrie");
  ASSERT_NE(name, std::string::npos);
  renamed.replace(name, 6, "XATrie");
  const absl::StatusOr<size_t> result =
      loaded.LoadFromMemoryChunk(ChunkOfBytes(renamed), "");
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.status().message(),
            "[MutableDictionary] Failed to load the key trie.");

  // The legacy block, cut.
  absl::CaptureLogSink capture;
  EXPECT_EQ(loaded.LoadFromMemoryChunkWithVersion(ChunkOfBytes(
                                                      std::string(20, '\0')),
                                                  VersionHeader(2))
                .status()
                .message(),
            "[MutableDictionary] Failed to read in the meta data.");
  EXPECT_THAT(capture.Messages(),
              ElementsAre("Failed to load meta data for user dictionary."));
  EXPECT_EQ(loaded.Size(), 2u);
}

// Editors size their scratch phrases and values from the payload sizes, so
// sizes the stored tables cannot hold are refused at load.
TEST(MutableDictionaryPayloadSizeTest, SizesTheTablesCannotHoldAreRefused) {
  EmptyDictionaryOptions plain_values;  // 4-byte double-array values
  plain_values.value_payload_bytes = 0;
  plain_values.value_fingerprints = false;
  struct Case {
    EmptyDictionaryOptions options;
    int32_t key_value_bytes;
    int32_t value_bytes;
    uint32_t major_version;
    const char* message;  // empty: loads
  };
  const EmptyDictionaryOptions usual;  // payloads of 4 and 2 bytes
  const char* const kPhrases = "Failed to load the key-value phrase table.";
  const char* const kValues = "Failed to load the value trie.";
  for (const Case& c : std::vector<Case>{
           {usual, 4, 2, 3, ""},
           {usual, 0x7FFFFFFF, 2, 3, kPhrases},
           {usual, 0x7FFFFFFF, 2, 2, kPhrases},
           {usual, 3, 2, 3, kPhrases},
           {usual, 4, 0x7FFFFFFF, 3, kValues},
           {usual, 4, 0, 2, kValues},
           {plain_values, 4, 0, 3, ""},
           {plain_values, 4, 2, 3, kValues}}) {
    SCOPED_TRACE(absl::StrCat(c.key_value_bytes, " ", c.value_bytes, " v",
                              c.major_version));
    const std::unique_ptr<MutableDictionary> written =
        MakeEmptyMutableDictionary(c.options);
    ASSERT_NE(written, nullptr);
    {
      DictionaryEditorPtr editor(written->Edit());
      ASSERT_TRUE(editor->Add("k", "v", CountPayload(1),
                              BytesPayload(c.options.value_payload_bytes, 0)));
    }
    const std::string image = mutable_dictionary_testing::WithMetaData(
        PersistedImage(*written), VersionHeader(c.major_version),
        [&c](proto::MutableDictionaryMetaData* meta_data) {
          meta_data->set_bytes_per_key_value_payload(c.key_value_bytes);
          meta_data->set_bytes_per_value_payload(c.value_bytes);
        });
    ASSERT_FALSE(image.empty());
    MutableDictionary loaded;
    ASSERT_OK(loaded.LoadFromMemoryChunk(
        ChunkOfBytes(PersistedImage(*written)), ""));
    const absl::StatusOr<size_t> result = loaded.LoadFromMemoryChunkWithVersion(
        ChunkOfBytes(image), VersionHeader(c.major_version));
    if (*c.message == '\0') {
      EXPECT_OK(result);
    } else {
      ASSERT_FALSE(result.ok());
      EXPECT_EQ(result.status().message(),
                absl::StrCat("[MutableDictionary] ", c.message));
      // The earlier dictionary stays, and so do its sizes.
      EXPECT_EQ(loaded.GetBytesPerKeyValuePayload(), 4);
    }
    EXPECT_THAT(AllEntries(loaded), ElementsAre("k=v"));
  }
}

TEST(MutableDictionaryUnloadedTest, AnswersNothing) {
  MutableDictionary dictionary;
  EXPECT_EQ(dictionary.Size(), 0u);
  EXPECT_EQ(dictionary.GetSerializedSizeInBytes(), 0u);
  EXPECT_EQ(dictionary.Edit(), nullptr);
  EXPECT_EQ(dictionary.GetKeyIterator(DictionaryInterface::kExactMatch),
            nullptr);
  EXPECT_EQ(dictionary.GetValueIterator(DictionaryInterface::kExactMatch),
            nullptr);
  EXPECT_EQ(dictionary.GetBFSKeyIterator({}), nullptr);
  std::string text;
  EXPECT_FALSE(dictionary.GetKey(kKeySide, &text));
  EXPECT_EQ(dictionary.GetCorrespondingSize(kKeySide), 0);
  MemoryChunk chunk;
  MemoryChunkStoragePersister persister(&chunk);
  EXPECT_FALSE(dictionary.Persist(&persister));
  std::unique_ptr<keyboard::decoder::LexiconInterface> lexicon(
      dictionary.GetTraversableLexiconInterface(nullptr));
  ASSERT_NE(lexicon, nullptr);
  std::vector<keyboard::decoder::LexiconNode> children;
  lexicon->GetChildren(lexicon->GetRootNode(), &children);
  EXPECT_TRUE(children.empty());
}

// Iterators.

TEST_F(MutableDictionaryTest, KeyEntriesDifferOnlyInTheirPosition) {
  ASSERT_TRUE(Add("k", "a"));
  ASSERT_TRUE(Add("k", "b"));
  ASSERT_TRUE(Add("k", "c"));
  const std::vector<uint64_t> ids = KeyEntryIds("k");
  ASSERT_EQ(ids.size(), 3u);
  for (uint64_t i = 0; i < 3; ++i) {
    EXPECT_EQ(ids[i], ids[0] | (i << 32));
    EXPECT_EQ(dictionary_->GetCorrespondingSize(ids[i]), 3);
  }
  DictionaryIteratorPtr values(
      dictionary_->GetValueIterator(DictionaryInterface::kExactMatch));
  ASSERT_TRUE(values->Push("b"));
  std::vector<std::string> keys;
  for (; !values->Done(); values->Next()) {
    std::string key;
    ASSERT_TRUE(values->GetKey(&key));
    keys.push_back(key);
    MemoryChunk payload;
    EXPECT_TRUE(values->GetValuePayload(&payload));
    EXPECT_EQ(payload.GetSize(), 2u);
  }
  EXPECT_THAT(keys, ElementsAre("k"));
}

TEST_F(MutableDictionaryTest, PopAndResetLeaveNoCurrentRange) {
  ASSERT_TRUE(Add("k", "a"));
  ASSERT_TRUE(Add("k", "b"));
  DictionaryIteratorPtr iterator(
      dictionary_->GetKeyIterator(DictionaryInterface::kPrefixMatch));
  uint64_t id = 0;
  MemoryChunk payload;
  ASSERT_TRUE(iterator->Push("k"));
  ASSERT_TRUE(iterator->GetEntryId(&id));
  iterator->Pop();
  EXPECT_FALSE(iterator->GetEntryId(&id));
  EXPECT_FALSE(iterator->GetKeyValuePayload(&payload));
  ASSERT_TRUE(iterator->Push("k"));
  ASSERT_TRUE(iterator->GetKeyValuePayload(&payload));
  iterator->Reset();
  EXPECT_FALSE(iterator->GetEntryId(&id));
  EXPECT_FALSE(iterator->GetKeyValuePayload(&payload));
}

TEST_F(MutableDictionaryTest, BFSRangeDropsWhenTheSearchMovesBack) {
  ASSERT_TRUE(Add("ab", "x"));
  DictionaryInterface::BFSIteratorOptions options;
  struct Case {
    bool add_edge;  // else ResetFrom
    int vertex;     // the edge's end, or the ResetFrom vertex
    bool kept;
  };
  for (const Case& c : std::vector<Case>{{true, 2, false},
                                         {true, 1, false},
                                         {true, 3, true},
                                         {false, 2, false},
                                         {false, 1, false},
                                         {false, 3, true}}) {
    DictionaryBFSIteratorPtr iterator(
        dictionary_->GetBFSKeyIterator(options));
    ASSERT_NE(iterator, nullptr);
    iterator->Add(bfs_testing::Edge(0, 1, "a"));
    iterator->PrepareEntries(1);
    iterator->Add(bfs_testing::Edge(1, 2, "b"));
    iterator->PrepareEntries(2);
    ASSERT_FALSE(iterator->Done());
    std::string value;
    ASSERT_TRUE(iterator->GetValue(&value));
    EXPECT_EQ(value, "x");
    if (c.add_edge) {
      iterator->Add(bfs_testing::Edge(c.vertex - 1, c.vertex, "z"));
    } else {
      iterator->ResetFrom(c.vertex);
    }
    uint64_t id = 0;
    EXPECT_EQ(iterator->GetEntryId(&id), c.kept)
        << c.add_edge << " " << c.vertex;
    EXPECT_EQ(iterator->GetValue(&value), c.kept);
  }
}

TEST_F(MutableDictionaryTest, IteratorsPassOverKeysWithEmptyRanges) {
  ASSERT_TRUE(Add("a", "x"));
  ASSERT_TRUE(Add("ab", "y"));
  ASSERT_TRUE(Add("abc", "z"));
  // A key without entries, as images written before empty keys were taken
  // back hold them.
  {
    mutable_dictionary_internal::DestroyingPtr<TrieInterface::Editor>
        trie_editor(dictionary_->key_trie()->Edit());
    uint32_t node = 0;
    ASSERT_TRUE(trie_editor->Add("ab", CountPayload(0), &node, nullptr));
  }
  editor_.reset();
  MutableDictionary loaded;
  ASSERT_OK(
      loaded.LoadFromMemoryChunk(ChunkOfBytes(PersistedImage(*dictionary_)),
                                 ""));
  EXPECT_THAT(AllEntries(loaded), ElementsAre("a=x", "abc=z"));
  DictionaryIteratorPtr exact(
      loaded.GetKeyIterator(DictionaryInterface::kExactMatch));
  exact->Push("ab");
  EXPECT_TRUE(exact->Done());

  DictionaryBFSIteratorPtr iterator(loaded.GetBFSKeyIterator(
      {.lookup_type = DictionaryInterface::kPrefixMatch}));
  ASSERT_NE(iterator, nullptr);
  iterator->Add(bfs_testing::Edge(0, 1, "a"));
  iterator->PrepareEntries(1);
  iterator->Add(bfs_testing::Edge(1, 2, "b"));
  std::vector<std::string> values;
  for (iterator->PrepareEntries(2); !iterator->Done(); iterator->Next()) {
    std::string value;
    ASSERT_TRUE(iterator->GetValue(&value));
    values.push_back(value);
  }
  EXPECT_THAT(values, ElementsAre("z"));
}

// The lexicon view.

std::unique_ptr<keyboard::decoder::LexiconInterface> LexiconOf(
    const MutableDictionary& dictionary, bool code_points,
    int separator = -1) {
  proto::DictionaryBasedLexiconConfig config;
  config.set_encodes_codepoints(code_points);
  if (separator >= 0) config.set_skipped_label(separator);
  const std::string bytes = config.SerializeAsString();
  return std::unique_ptr<keyboard::decoder::LexiconInterface>(
      dictionary.GetTraversableLexiconInterface(&bytes));
}

// Labels and keys of a node's children.
std::vector<std::string> ChildrenOf(
    const keyboard::decoder::LexiconInterface& lexicon,
    const keyboard::decoder::LexiconNode& node) {
  std::vector<keyboard::decoder::LexiconNode> children;
  lexicon.GetChildren(node, &children);
  std::vector<std::string> described;
  for (const auto& child : children) {
    described.push_back(
        absl::StrCat(child.label, ":", lexicon.GetKey(child)));
  }
  return described;
}

keyboard::decoder::LexiconNode ChildLabelled(
    const keyboard::decoder::LexiconInterface& lexicon,
    const keyboard::decoder::LexiconNode& node, int32_t label) {
  std::vector<keyboard::decoder::LexiconNode> children;
  lexicon.GetChildren(node, &children);
  for (const auto& child : children) {
    if (child.label == label) return child;
  }
  ADD_FAILURE() << "no child " << label;
  return node;
}

TEST_F(MutableDictionaryTest, LexiconJoinsCodePointsAndSkipsSeparators) {
  // "é" is C3 A9; "é" and "ê" share C3, so the trie splits after it.
  ASSERT_TRUE(Add("\xC3\xA9", "x"));
  ASSERT_TRUE(Add("\xC3\xAA", "y"));
  ASSERT_TRUE(Add("a'b", "z"));
  ASSERT_TRUE(Add("a'c", "w"));

  const auto code_points = LexiconOf(*dictionary_, true, '\'');
  EXPECT_TRUE(code_points->EncodesCodepoints());
  const auto root = code_points->GetRootNode();
  EXPECT_THAT(ChildrenOf(*code_points, root),
              ElementsAre("97:a", "233:\xC3\xA9", "234:\xC3\xAA"));
  // Below "a" the separator's node is skipped.
  const auto a = ChildLabelled(*code_points, root, 'a');
  EXPECT_THAT(ChildrenOf(*code_points, a), ElementsAre("98:ab", "99:ac"));
  const auto ab = ChildLabelled(*code_points, a, 'b');
  EXPECT_TRUE(code_points->IsEndOfTerm(ab));
  EXPECT_FALSE(code_points->IsEndOfTerm(a));
  EXPECT_FALSE(code_points->HasPrefixProbabilities());
  float log_prob = 0;
  EXPECT_FALSE(code_points->PrefixLogProb(ab, &log_prob));

  const auto bytes = LexiconOf(*dictionary_, false);
  EXPECT_FALSE(bytes->EncodesCodepoints());
  const auto byte_root = bytes->GetRootNode();
  EXPECT_THAT(ChildrenOf(*bytes, byte_root),
              ElementsAre("97:a", "195:\xC3"));
  const auto lead = ChildLabelled(*bytes, byte_root, 0xC3);
  EXPECT_THAT(ChildrenOf(*bytes, lead),
              ElementsAre("169:\xC3\xA9", "170:\xC3\xAA"));
  const auto bytes_a = ChildLabelled(*bytes, byte_root, 'a');
  EXPECT_THAT(ChildrenOf(*bytes, bytes_a), ElementsAre("39:a'"));
}

TEST_F(MutableDictionaryTest, LexiconEmitsCompleteSequencesOnce) {
  // A stray continuation byte and a real U+FFFD are complete sequences:
  // neither descends into its subtree.
  ASSERT_TRUE(Add("\xA9z", "x"));
  ASSERT_TRUE(Add("\xEF\xBF\xBDq", "y"));
  const auto lexicon = LexiconOf(*dictionary_, true);
  const auto root = lexicon->GetRootNode();
  const std::vector<std::string> children = ChildrenOf(*lexicon, root);
  EXPECT_THAT(children, ElementsAre("65533:\xA9", "65533:\xEF\xBF\xBD"));
}

TEST_F(MutableDictionaryTest, TermLogProbIsTheLargestCount) {
  // The high five bits of the first word are not part of the count.
  ASSERT_TRUE(Add("k", "a", 3 | 0xF8000000u));
  ASSERT_TRUE(Add("k", "b", 7));
  ASSERT_TRUE(Add("z", "a", 0));
  const auto lexicon = LexiconOf(*dictionary_, true);
  const auto root = lexicon->GetRootNode();
  float log_prob = 0;
  ASSERT_TRUE(
      lexicon->TermLogProb(ChildLabelled(*lexicon, root, 'k'), &log_prob));
  EXPECT_NEAR(log_prob, std::log(7.0f), 1e-3);
  log_prob = 42;
  EXPECT_FALSE(
      lexicon->TermLogProb(ChildLabelled(*lexicon, root, 'z'), &log_prob));
  EXPECT_EQ(log_prob, 42);
}

TEST_F(MutableDictionaryTest, LexiconConfigThatDoesNotParseIsReplaced) {
  ASSERT_TRUE(Add("k", "a"));
  absl::CaptureLogSink capture;
  const std::string garbage = "\xFF\xFF\xFF";
  std::unique_ptr<keyboard::decoder::LexiconInterface> lexicon(
      dictionary_->GetTraversableLexiconInterface(&garbage));
  EXPECT_THAT(capture.Messages(),
              ElementsAre("Failed to parse config string, default config is "
                          "used."));
  EXPECT_TRUE(lexicon->EncodesCodepoints());
  std::unique_ptr<keyboard::decoder::LexiconInterface> by_default(
      dictionary_->GetTraversableLexiconInterface(nullptr));
  EXPECT_TRUE(by_default->EncodesCodepoints());
  EXPECT_THAT(ChildrenOf(*by_default, by_default->GetRootNode()),
              ElementsAre("107:k"));
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
