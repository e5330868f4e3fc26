#include "i18n/input/engine/hmm/internal/storage/user_dictionary.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/strings/str_cat.h"
#include "absl/synchronization/mutex.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/storage/hunspell_ko_testing.h"
#include "i18n/input/engine/hmm/internal/storage/user_dictionary_iterators.h"
#include "i18n/input/engine/hmm/internal/storage/user_dictionary_testing.h"
#include "i18n/input/engine/lib/internal/model_bytes_testing.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using ::i18n_input::engine::engine_testing::ChunkOfBytes;
using ::i18n_input::engine::hmm::user_dictionary_testing::DescribePairs;
using ::i18n_input::engine::hmm::user_dictionary_testing::FileContents;
using ::i18n_input::engine::hmm::user_dictionary_testing::NewUserDictionary;
using ::i18n_input::engine::hmm::user_dictionary_testing::PersistedBytes;
using ::i18n_input::engine::hmm::user_dictionary_testing::UserDictionaryFile;
using ::testing::Contains;
using ::testing::ElementsAre;

UserDictionary::Entry Pair(const std::string& key, const std::string& value,
                           int count, bool modified, bool all_full_tokens,
                           int key_type, uint16_t day = 0) {
  UserDictionary::Entry entry;
  entry.key = key;
  entry.value = value;
  entry.count = count;
  entry.modified = modified;
  entry.all_full_tokens = all_full_tokens;
  entry.key_type = key_type;
  entry.update_day = day;
  return entry;
}

bool HasMessage(const absl::CaptureLogSink& capture, const std::string& text) {
  for (const std::string& message : capture.Messages()) {
    if (message.find(text) != std::string::npos) return true;
  }
  return false;
}

class UserDictionaryTest : public ::testing::TestWithParam<const char*> {
 protected:
  // An empty dictionary started from an unreadable chunk.
  std::unique_ptr<UserDictionary> NewEmpty() {
    std::unique_ptr<UserDictionary> dictionary = NewUserDictionary(GetParam());
    EXPECT_NE(dictionary, nullptr);
    if (dictionary == nullptr) return nullptr;
    EXPECT_TRUE(dictionary->Initialize(proto::LoadOption()));
    return dictionary;
  }
  std::unique_ptr<UserDictionary> Load(const std::string& bytes) {
    std::unique_ptr<UserDictionary> dictionary = NewUserDictionary(GetParam());
    EXPECT_NE(dictionary, nullptr);
    if (dictionary == nullptr) return nullptr;
    chunks_.push_back(ChunkOfBytes(bytes));
    EXPECT_TRUE(dictionary->LoadFromMemoryChunk(chunks_.back(), "").ok());
    return dictionary;
  }
  std::string File(const FileContents& contents) {
    const std::string bytes = UserDictionaryFile(GetParam(), contents);
    EXPECT_FALSE(bytes.empty());
    return bytes;
  }
  static int Count(const UserDictionary& dictionary, const std::string& key,
                   const std::string& value) {
    int count = -1;
    if (!dictionary.GetUserDictionaryData(key, value, &count, nullptr, nullptr,
                                          nullptr, nullptr, nullptr)) {
      return -1;
    }
    return count;
  }
  static int KeyType(const UserDictionary& dictionary, const std::string& key,
                     const std::string& value) {
    int key_type = -1;
    dictionary.GetUserDictionaryData(key, value, nullptr, nullptr, nullptr,
                                     nullptr, nullptr, &key_type);
    return key_type;
  }

  std::vector<MemoryChunk> chunks_;  // loaded dictionaries keep windows
};

TEST_P(UserDictionaryTest, RefusesBadHeadersAndStartsEmptyWithWarning) {
  FileContents contents;
  contents.dictionary_count = 3;
  contents.entries = {Pair("ka", "ga", 3, true, true, 0)};
  const std::string good = File(contents);
  std::string wrong_checksum = good;
  wrong_checksum[0] ^= 1;
  contents.major_version = 4;
  contents.minor_version = 0;
  const std::string major_four = File(contents);
  for (const std::string& bytes : {wrong_checksum, major_four}) {
    std::unique_ptr<UserDictionary> dictionary = NewUserDictionary(GetParam());
    const MemoryChunk chunk = ChunkOfBytes(bytes);
    absl::CaptureLogSink capture;
    const absl::StatusOr<size_t> tried =
        dictionary->TryLoadFromMemoryChunk(chunk);
    ASSERT_FALSE(tried.ok());
    EXPECT_EQ(tried.status().message(), "Unsupported header version.");
    EXPECT_TRUE(HasMessage(capture, "The header versions are unsupported.major: "));
    EXPECT_EQ(dictionary->Size(), 0u);
    capture.Clear();
    ASSERT_TRUE(dictionary->LoadFromMemoryChunk(chunk, "").ok());
    EXPECT_TRUE(HasMessage(capture, "Unsupported header version."));
    EXPECT_TRUE(HasMessage(capture, "Using default token category 0"));
    EXPECT_EQ(dictionary->Size(), 0u);
    EXPECT_EQ(dictionary->GetVersion(), "");
    EXPECT_TRUE(dictionary->InsertOrUpdate("ka", "ga", 1, true, true, false, 0));
  }
}

TEST_P(UserDictionaryTest, ReadsMajorsZeroToThree) {
  for (uint32_t major = 0; major <= 3; ++major) {
    SCOPED_TRACE(major);
    FileContents contents;
    contents.major_version = major;
    contents.minor_version = 1;
    contents.dictionary_count = 7;
    contents.last_sync_time = 99;
    contents.property_payload = "prop";
    contents.entries = {Pair("ka", "ga", 7, true, true, 0)};
    std::unique_ptr<UserDictionary> dictionary = Load(File(contents));
    EXPECT_EQ(dictionary->GetVersion(), absl::StrCat(major, ".1"));
    EXPECT_THAT(DescribePairs(*dictionary), ElementsAre("ka=ga#7 m f k0"));
    EXPECT_EQ(dictionary->GetDictionaryCount(), 7u);
    EXPECT_EQ(dictionary->GetLastSyncTime(), 99u);
    MemoryChunk property;
    EXPECT_TRUE(dictionary->GetPropertyPayload(&property));
    // Major 0 files keep no property payload.
    EXPECT_EQ(std::string(property.GetConstBasePointer(), property.GetSize()),
              major == 0 ? "" : "prop");
  }
}

TEST_P(UserDictionaryTest, LegacyV10PayloadsGiveKeyTypeFromFullTokenFlag) {
  FileContents contents;
  contents.major_version = 1;
  contents.entries = {Pair("a", "x", 2, false, true, 0),
                      Pair("b", "y", 3, false, false, 1)};
  std::unique_ptr<UserDictionary> dictionary = Load(File(contents));
  EXPECT_THAT(DescribePairs(*dictionary), ElementsAre("a=x#2 f k0", "b=y#3 k2"));
}

TEST_P(UserDictionaryTest, SetVersionOnceAndOnlyMajorsTwoAndThree) {
  std::unique_ptr<UserDictionary> fresh = NewEmpty();
  EXPECT_EQ(fresh->GetVersion(), "");
  EXPECT_TRUE(fresh->SetVersion(""));
  EXPECT_EQ(fresh->GetVersion(), "3.1");
  EXPECT_FALSE(fresh->SetVersion("2.0"));  // a second call
  EXPECT_EQ(fresh->GetVersion(), "3.1");

  std::unique_ptr<UserDictionary> two = NewEmpty();
  EXPECT_TRUE(two->SetVersion("2.0"));
  EXPECT_EQ(two->GetVersion(), "2.0");

  for (const char* text : {"2", "2.0.1", "a.b", "1.0", "4.0", "2.", ".1",
                           "-2.0", "2.99999999999"}) {
    SCOPED_TRACE(text);
    std::unique_ptr<UserDictionary> dictionary = NewEmpty();
    absl::CaptureLogSink capture;
    EXPECT_FALSE(dictionary->SetVersion(text));
    EXPECT_EQ(dictionary->GetVersion(), "");
    EXPECT_THAT(capture.Messages(),
                Contains(absl::StrCat("Unsupported version format. Expect "
                                      "'[major version].[minor version]' but "
                                      "get ",
                                      text)));
  }
}

TEST_P(UserDictionaryTest, InsertOrUpdateRules) {
  std::unique_ptr<UserDictionary> dictionary = NewEmpty();
  EXPECT_FALSE(dictionary->InsertOrUpdate("a", "x", 0, true, false, false, 0));
  EXPECT_FALSE(dictionary->InsertOrUpdate("a", "x", -1, true, false, false, 0));
  ASSERT_TRUE(dictionary->InsertOrUpdate("a", "x", 4, true, true, false, 0));
  EXPECT_EQ(dictionary->GetDictionaryCount(), 4u);
  // Weaker types leave a type-0 pair alone.
  EXPECT_TRUE(dictionary->InsertOrUpdate("a", "x", 9, true, false, false, 1));
  EXPECT_TRUE(dictionary->InsertOrUpdate("a", "x", 9, true, false, false, 2));
  EXPECT_TRUE(dictionary->UpdateCount("a", "x", 9, false, false, 2));
  EXPECT_EQ(Count(*dictionary, "a", "x"), 4);
  EXPECT_EQ(KeyType(*dictionary, "a", "x"), 0);
  // A smaller count of the same type changes nothing; a larger one does.
  EXPECT_TRUE(dictionary->InsertOrUpdate("a", "x", 2, true, true, false, 0));
  EXPECT_EQ(Count(*dictionary, "a", "x"), 4);
  EXPECT_TRUE(dictionary->InsertOrUpdate("a", "x", 6, true, true, false, 0));
  EXPECT_EQ(Count(*dictionary, "a", "x"), 6);
  EXPECT_EQ(dictionary->GetDictionaryCount(), 6u);

  // Type 2 stores count 1 outside the dictionary count.
  ASSERT_TRUE(dictionary->InsertOrUpdate("b", "y", 7, true, false, true, 2));
  EXPECT_EQ(Count(*dictionary, "b", "y"), 1);
  EXPECT_EQ(dictionary->GetDictionaryCount(), 6u);

  // Count 0 unmodified removes outright.
  ASSERT_TRUE(dictionary->InsertOrUpdate("a", "x", 0, false, false, false, 0));
  EXPECT_EQ(Count(*dictionary, "a", "x"), -1);
  EXPECT_EQ(dictionary->GetDictionaryCount(), 0u);
  EXPECT_THAT(DescribePairs(*dictionary), ElementsAre("b=y#1 m t k2"));
}

TEST_P(UserDictionaryTest, CountUpdatesRemovalAndMarking) {
  std::unique_ptr<UserDictionary> dictionary = NewEmpty();
  // AddCount inserts as modified, then adds.
  ASSERT_TRUE(dictionary->AddCount("a", "x", 2, true, false, 1));
  ASSERT_TRUE(dictionary->MarkAsUnmodified("a", "x"));
  EXPECT_THAT(DescribePairs(*dictionary), ElementsAre("a=x#2 f k1"));
  ASSERT_TRUE(dictionary->AddCount("a", "x", 3, true, false, 1));
  EXPECT_THAT(DescribePairs(*dictionary), ElementsAre("a=x#5 m f k1"));
  EXPECT_EQ(dictionary->GetDictionaryCount(), 5u);
  // A type-1 pair is lowered to type 0.
  ASSERT_TRUE(dictionary->UpdateCount("a", "x", 5, false, false, 0));
  EXPECT_EQ(KeyType(*dictionary, "a", "x"), 0);
  EXPECT_FALSE(dictionary->UpdateCount("absent", "x", 1, true, false, 0));

  // Decreasing below zero leaves a tombstone; the count drops by 5 only.
  ASSERT_TRUE(dictionary->AddCount("b", "y", 3, false, false, 0));
  EXPECT_EQ(dictionary->GetDictionaryCount(), 8u);
  ASSERT_TRUE(dictionary->DecreaseCount("a", "x", 9, false, false, 0));
  EXPECT_EQ(dictionary->GetDictionaryCount(), 3u);
  EXPECT_THAT(DescribePairs(*dictionary),
              ElementsAre("a=x#0 m f k0", "b=y#3 m k0"));
  EXPECT_FALSE(dictionary->DecreaseCount("b", "y", 0, false, false, 0));

  // Remove leaves a tombstone, and refuses one.
  ASSERT_TRUE(dictionary->InsertOrUpdate("c", "z", 5, true, false, false, 0));
  EXPECT_EQ(dictionary->GetDictionaryCount(), 8u);
  ASSERT_TRUE(dictionary->Remove("c", "z"));
  EXPECT_EQ(dictionary->GetDictionaryCount(), 3u);
  EXPECT_EQ(Count(*dictionary, "c", "z"), 0);
  EXPECT_FALSE(dictionary->Remove("c", "z"));

  // Marking a tombstone deletes it; the counted form checks the count.
  EXPECT_FALSE(dictionary->MarkAsUnmodified("b", "y", 2));
  ASSERT_TRUE(dictionary->MarkAsUnmodified("b", "y", 3));
  ASSERT_TRUE(dictionary->MarkAsUnmodified("c", "z"));
  EXPECT_EQ(Count(*dictionary, "c", "z"), -1);
  EXPECT_THAT(DescribePairs(*dictionary), ElementsAre("a=x#0 m f k0", "b=y#3 k0"));
  EXPECT_EQ(dictionary->Size(), 2u);
}

TEST_P(UserDictionaryTest, OperationsFailWhenNotLoaded) {
  std::unique_ptr<UserDictionary> dictionary = NewUserDictionary(GetParam());
  EXPECT_FALSE(dictionary->InsertOrUpdate("a", "x", 1, true, false, false, 0));
  EXPECT_FALSE(dictionary->AddCount("a", "x", 1, false, false, 0));
  EXPECT_FALSE(dictionary->Remove("a", "x"));
  EXPECT_FALSE(dictionary->Clear());
  EXPECT_FALSE(dictionary->Compact(10));
  EXPECT_EQ(dictionary->GetKeyIterator(DictionaryInterface::kPrefixMatch),
            nullptr);
  EXPECT_EQ(dictionary->Traverse(), nullptr);
  EXPECT_EQ(dictionary->GetSerializedSizeInBytes(), 0u);
  EXPECT_EQ(PersistedBytes(*dictionary), "");
  EXPECT_EQ(dictionary->Edit(), nullptr);
}

struct ScoreCase {
  int dictionary_count;
  int count;
  int level;
};

TEST_P(UserDictionaryTest, ScoresQuantiseNegativeLogOfShare) {
  for (const ScoreCase& score : {ScoreCase{100, 100, 0}, ScoreCase{100, 1, 59},
                                 ScoreCase{7, 3, 11}, ScoreCase{2, 1, 9}}) {
    SCOPED_TRACE(absl::StrCat(score.count, "/", score.dictionary_count));
    std::unique_ptr<UserDictionary> dictionary = NewEmpty();
    ASSERT_TRUE(dictionary->InsertOrUpdate("a", "x", score.count, true, false,
                                           false, 0));
    if (score.dictionary_count > score.count) {
      ASSERT_TRUE(dictionary->InsertOrUpdate(
          "b", "y", score.dictionary_count - score.count, true, false, false,
          0));
    }
    ASSERT_EQ(dictionary->GetDictionaryCount(),
              static_cast<uint64_t>(score.dictionary_count));
    DictionaryInterface::Iterator* iterator =
        dictionary->GetKeyIterator(DictionaryInterface::kExactMatch);
    ASSERT_TRUE(iterator->Push("a"));
    MemoryChunk payload;
    ASSERT_TRUE(iterator->GetKeyValuePayload(&payload));
    ASSERT_EQ(payload.GetSize(), 1u);
    EXPECT_EQ(static_cast<uint8_t>(payload.GetConstBasePointer()[0]),
              score.level);
    uint64_t entry_id = 0;
    ASSERT_TRUE(iterator->GetEntryId(&entry_id));
    iterator->Destroy();
    MemoryChunk by_id;
    ASSERT_TRUE(dictionary->GetKeyValuePayload(entry_id, &by_id));
    EXPECT_EQ(static_cast<uint8_t>(by_id.GetConstBasePointer()[0]),
              score.level);
  }
}

// Readers share the dictionary's lock, so a const look-up must write
// nothing another reader uses (the thread sanitizer sees any such write).
TEST_P(UserDictionaryTest, ReadersUnderTheSharedLockWriteNothingShared) {
  std::unique_ptr<UserDictionary> dictionary = NewEmpty();
  struct Expected {
    std::string key;
    std::string value;
    int count;
    uint64_t key_entry = 0;
    std::string key_payload;
    uint64_t value_entry = 0;
    std::string value_payload;
  };
  std::vector<Expected> pairs;
  for (int i = 0; i < 6; ++i) {
    pairs.push_back({absl::StrCat("k", i), absl::StrCat("v", i % 3), 1 << i});
    ASSERT_TRUE(dictionary->InsertOrUpdate(pairs.back().key,
                                           pairs.back().value,
                                           pairs.back().count, true, false,
                                           false, 0));
  }
  auto bytes = [](const MemoryChunk& chunk) {
    return std::string(chunk.GetConstBasePointer(), chunk.GetSize());
  };
  for (Expected& pair : pairs) {
    for (const bool key_side : {true, false}) {
      const DictionaryInterface::LookupType exact =
          DictionaryInterface::kExactMatch;
      DictionaryInterface::Iterator* iterator =
          key_side ? dictionary->GetKeyIterator(exact)
                   : dictionary->GetValueIterator(exact);
      ASSERT_TRUE(iterator->Push(key_side ? pair.key : pair.value));
      ASSERT_TRUE(iterator->GetEntryId(key_side ? &pair.key_entry
                                                : &pair.value_entry));
      iterator->Destroy();
    }
    MemoryChunk payload;
    ASSERT_TRUE(dictionary->GetKeyValuePayload(pair.key_entry, &payload));
    pair.key_payload = bytes(payload);
    ASSERT_TRUE(dictionary->GetValuePayload(pair.value_entry, &payload));
    pair.value_payload = bytes(payload);
  }

  std::atomic<int> wrong{0};
  auto read = [&] {
    for (int round = 0; round < 200; ++round) {
      absl::ReaderMutexLock lock(dictionary->mutex());
      for (const Expected& pair : pairs) {
        MemoryChunk payload;
        if (Count(*dictionary, pair.key, pair.value) != pair.count) ++wrong;
        if (!dictionary->GetKeyValuePayload(pair.key_entry, &payload) ||
            bytes(payload) != pair.key_payload) {
          ++wrong;
        }
        if (!dictionary->GetValuePayload(pair.value_entry, &payload) ||
            bytes(payload) != pair.value_payload) {
          ++wrong;
        }
      }
    }
  };
  std::vector<std::thread> readers;
  for (int i = 0; i < 4; ++i) readers.emplace_back(read);
  for (std::thread& reader : readers) reader.join();
  EXPECT_EQ(wrong.load(), 0);
}

TEST_P(UserDictionaryTest, NoScoresWhileDictionaryCountIsZero) {
  std::unique_ptr<UserDictionary> dictionary = NewEmpty();
  ASSERT_TRUE(dictionary->InsertOrUpdate("a", "x", 3, true, false, false, 2));
  EXPECT_EQ(dictionary->GetDictionaryCount(), 0u);
  MemoryChunk payload;
  EXPECT_FALSE(dictionary->ConvertKvCountToPayload(1, &payload));
  DictionaryInterface::Iterator* iterator =
      dictionary->GetKeyIterator(DictionaryInterface::kExactMatch);
  ASSERT_TRUE(iterator->Push("a"));
  ASSERT_FALSE(iterator->Done());
  EXPECT_FALSE(iterator->GetKeyValuePayload(&payload));
  iterator->Destroy();
}

TEST_P(UserDictionaryTest, ValueScoreSumsPairsAndRefusesTypeTwo) {
  std::unique_ptr<UserDictionary> dictionary = NewEmpty();
  ASSERT_TRUE(dictionary->InsertOrUpdate("a", "x", 2, true, false, false, 0));
  ASSERT_TRUE(dictionary->InsertOrUpdate("b", "x", 3, true, false, false, 1));
  ASSERT_TRUE(dictionary->InsertOrUpdate("c", "y", 5, true, false, false, 0));
  ASSERT_TRUE(dictionary->InsertOrUpdate("d", "z", 5, true, false, false, 2));
  // The value iterator's entry id is value-side: the value's score.
  DictionaryInterface::Iterator* iterator =
      dictionary->GetValueIterator(DictionaryInterface::kExactMatch);
  ASSERT_TRUE(iterator->Push("x"));
  uint64_t entry_id = 0;
  ASSERT_TRUE(iterator->GetEntryId(&entry_id));
  MemoryChunk from_iterator;
  ASSERT_TRUE(iterator->GetValuePayload(&from_iterator));
  iterator->Destroy();
  MemoryChunk expected;
  ASSERT_TRUE(dictionary->ConvertValueCountToPayload(5, &expected));
  MemoryChunk by_id;
  ASSERT_FALSE(DictionaryInterface::IsKeyEntryId(entry_id));
  ASSERT_TRUE(dictionary->GetValuePayload(entry_id, &by_id));
  EXPECT_EQ(std::string(by_id.GetConstBasePointer(), by_id.GetSize()),
            std::string(expected.GetConstBasePointer(), 4));
  EXPECT_EQ(std::string(from_iterator.GetConstBasePointer(),
                        from_iterator.GetSize()),
            std::string(expected.GetConstBasePointer(), 4));
  EXPECT_FALSE(dictionary->GetValuePayload(
      DictionaryInterface::KeyEntryId(0, 0), &by_id));

  // A value with a type-2 pair has no value score by id.
  iterator = dictionary->GetTraverseByEntryValueIterator(
      DictionaryInterface::kExactMatch);
  ASSERT_TRUE(iterator->Push("z"));
  ASSERT_TRUE(iterator->GetEntryId(&entry_id));
  iterator->Destroy();
  ASSERT_FALSE(DictionaryInterface::IsKeyEntryId(entry_id));
  EXPECT_FALSE(dictionary->GetValuePayload(entry_id, &by_id));
}

TEST_P(UserDictionaryTest, PropertyPayloadSurvivesClear) {
  std::unique_ptr<UserDictionary> dictionary = NewEmpty();
  MemoryChunk unset = ChunkOfBytes("abc");
  EXPECT_TRUE(dictionary->GetPropertyPayload(&unset));
  EXPECT_EQ(std::string(unset.GetConstBasePointer(), 3), std::string(3, '\0'));
  dictionary->SetPropertyPayload(ChunkOfBytes("prop"));
  ASSERT_TRUE(dictionary->InsertOrUpdate("a", "x", 2, true, false, false, 0));
  dictionary->SetLastSyncTime(5);
  ASSERT_TRUE(dictionary->SetVersion(""));
  ASSERT_TRUE(dictionary->Clear());
  EXPECT_EQ(dictionary->Size(), 0u);
  EXPECT_EQ(dictionary->GetDictionaryCount(), 0u);
  EXPECT_EQ(dictionary->GetLastSyncTime(), 0u);
  EXPECT_EQ(dictionary->GetVersion(), "");
  MemoryChunk property;
  ASSERT_TRUE(dictionary->GetPropertyPayload(&property));
  EXPECT_EQ(std::string(property.GetConstBasePointer(), property.GetSize()),
            "prop");
}

TEST_P(UserDictionaryTest, KeyIteratorsSkipEmptyPairs) {
  std::unique_ptr<UserDictionary> dictionary = NewEmpty();
  ASSERT_TRUE(dictionary->InsertOrUpdate("pa", "x", 3, true, false, false, 0));
  ASSERT_TRUE(dictionary->InsertOrUpdate("pb", "y", 4, true, false, false, 0));
  ASSERT_TRUE(dictionary->InsertOrUpdate("pc", "z", 5, true, false, false, 0));
  ASSERT_TRUE(dictionary->DecreaseCount("pb", "y", 4, false, false, 0));
  DictionaryInterface::Iterator* iterator =
      dictionary->GetKeyIterator(DictionaryInterface::kPrefixMatch);
  ASSERT_TRUE(iterator->Push("p"));
  std::vector<std::string> seen;
  for (; !iterator->Done(); iterator->Next()) {
    std::string key;
    ASSERT_TRUE(iterator->GetKey(&key));
    MemoryChunk payload;
    EXPECT_TRUE(iterator->GetKeyValuePayload(&payload));
    seen.push_back(key);
  }
  EXPECT_THAT(seen, ElementsAre("pa", "pc"));
  iterator->Destroy();
  // The traverse iterator shows the tombstone.
  EXPECT_THAT(DescribePairs(*dictionary),
              ElementsAre("pa=x#3 m k0", "pb=y#0 m k0", "pc=z#5 m k0"));
}

TEST_P(UserDictionaryTest, ValueIteratorTotalsPairsAndSkipsTypeTwoValues) {
  std::unique_ptr<UserDictionary> dictionary = NewEmpty();
  ASSERT_TRUE(dictionary->InsertOrUpdate("a", "v", 5, true, false, false, 2));
  ASSERT_TRUE(dictionary->InsertOrUpdate("b", "v", 5, true, false, false, 2));
  ASSERT_TRUE(dictionary->InsertOrUpdate("a", "w", 2, true, false, false, 0));
  ASSERT_TRUE(dictionary->InsertOrUpdate("b", "w", 3, true, false, false, 0));
  DictionaryInterface::Iterator* iterator =
      dictionary->GetValueIterator(DictionaryInterface::kPrefixMatch);
  ASSERT_TRUE(iterator->Push(""));
  std::vector<std::string> seen;
  for (; !iterator->Done(); iterator->Next()) {
    std::string value;
    std::string key;
    ASSERT_TRUE(iterator->GetValue(&value));
    ASSERT_TRUE(iterator->GetKey(&key));
    MemoryChunk payload;
    ASSERT_TRUE(iterator->GetValuePayload(&payload));
    ASSERT_EQ(payload.GetSize(), 4u);
    int level = 0;
    std::memcpy(&level, payload.GetConstBasePointer(), 4);
    seen.push_back(absl::StrCat(value, " ", level));
    MemoryChunk unused;
    EXPECT_FALSE(iterator->GetKeyValuePayload(&unused));
  }
  iterator->Destroy();
  // Total 5 of dictionary count 5: level 0.
  EXPECT_THAT(seen, ElementsAre("w 0"));
}

TEST_P(UserDictionaryTest, ValueIteratorStandsOnLastPairOfValue) {
  std::unique_ptr<UserDictionary> dictionary = NewEmpty();
  ASSERT_TRUE(dictionary->InsertOrUpdate("a", "w", 2, true, false, false, 0));
  ASSERT_TRUE(dictionary->InsertOrUpdate("b", "w", 3, true, false, false, 0));
  ASSERT_TRUE(dictionary->InsertOrUpdate("c", "y", 6, true, false, false, 0));
  DictionaryInterface::Iterator* values =
      dictionary->GetValueIterator(DictionaryInterface::kExactMatch);
  DictionaryInterface::Iterator* keys =
      dictionary->GetTraverseByEntryValueIterator(
          DictionaryInterface::kExactMatch);
  ASSERT_TRUE(values->Push("w"));
  ASSERT_TRUE(keys->Push("w"));
  // The by-value traversal shows the value's pairs in the same order; the
  // value iterator stands on the last of them.
  std::string last_key;
  for (; !keys->Done(); keys->Next()) ASSERT_TRUE(keys->GetKey(&last_key));
  std::string key;
  ASSERT_TRUE(values->GetKey(&key));
  EXPECT_EQ(key, last_key);
  MemoryChunk payload;
  ASSERT_TRUE(values->GetValuePayload(&payload));
  MemoryChunk expected;
  ASSERT_TRUE(dictionary->ConvertValueCountToPayload(5, &expected));
  EXPECT_EQ(std::string(payload.GetConstBasePointer(), 4),
            std::string(expected.GetConstBasePointer(), 4));
  values->Next();
  EXPECT_TRUE(values->Done());
  values->Destroy();
  keys->Destroy();
}

TEST_P(UserDictionaryTest, TraverseByValueRefusesPayloads) {
  std::unique_ptr<UserDictionary> dictionary = NewEmpty();
  ASSERT_TRUE(dictionary->InsertOrUpdate("a", "w", 2, true, false, false, 0));
  ASSERT_TRUE(dictionary->InsertOrUpdate("b", "w", 2, true, false, false, 0));
  ASSERT_TRUE(dictionary->Remove("a", "w"));
  DictionaryInterface::Iterator* iterator =
      dictionary->GetTraverseByEntryValueIterator(
          DictionaryInterface::kExactMatch);
  ASSERT_TRUE(iterator->Push("w"));
  std::vector<std::string> keys;
  for (; !iterator->Done(); iterator->Next()) {
    std::string key;
    ASSERT_TRUE(iterator->GetKey(&key));
    keys.push_back(key);
  }
  EXPECT_THAT(keys, ElementsAre("b"));
  absl::CaptureLogSink capture;
  MemoryChunk payload;
  EXPECT_FALSE(iterator->GetKeyValuePayload(&payload));
  EXPECT_FALSE(iterator->GetValuePayload(&payload));
  EXPECT_THAT(capture.Messages(),
              ElementsAre("Not implemented, should not be called.",
                          "Not implemented, should not be called."));
  iterator->Destroy();
}

TEST_P(UserDictionaryTest, BreadthFirstKeyIteratorRanksNothing) {
  std::unique_ptr<UserDictionary> dictionary = NewEmpty();
  ASSERT_TRUE(dictionary->InsertOrUpdate("a", "x", 2, true, false, false, 0));
  DictionaryInterface::BFSIteratorOptions options;
  DictionaryInterface::BFSIterator* iterator =
      dictionary->GetBFSKeyIterator(options);
  ASSERT_NE(iterator, nullptr);
  EXPECT_EQ(iterator->GetRankingScore(), 0.0f);
  iterator->Destroy();
}

TEST_P(UserDictionaryTest, PersistsAndReloadsEverything) {
  std::unique_ptr<UserDictionary> dictionary = NewEmpty();
  ASSERT_TRUE(dictionary->InsertOrUpdate("a", "x", 2, true, true, false, 0));
  ASSERT_TRUE(dictionary->InsertOrUpdate("a", "y", 3, false, false, true, 1));
  ASSERT_TRUE(dictionary->InsertOrUpdate("b", "x", 9, true, false, false, 2));
  ASSERT_TRUE(dictionary->Remove("a", "x"));
  dictionary->SetLastSyncTime(42);
  dictionary->SetPropertyPayload(ChunkOfBytes("prop"));
  ASSERT_TRUE(dictionary->SetVersion(""));
  const std::string bytes = PersistedBytes(*dictionary);
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(dictionary->GetSerializedSizeInBytes(), bytes.size());
  EXPECT_EQ(bytes.size() % 8, 0u);
  std::unique_ptr<UserDictionary> reloaded = Load(bytes);
  ASSERT_TRUE(reloaded->TryLoadFromMemoryChunk(ChunkOfBytes(bytes)).ok());
  EXPECT_EQ(DescribePairs(*reloaded), DescribePairs(*dictionary));
  EXPECT_EQ(reloaded->GetDictionaryCount(), 3u);
  EXPECT_EQ(reloaded->GetLastSyncTime(), 42u);
  EXPECT_EQ(reloaded->GetVersion(), "3.1");
  EXPECT_EQ(PersistedBytes(*reloaded), bytes);
}

TEST_P(UserDictionaryTest, LegacyFilesPersistInTheirOwnLayout) {
  for (uint32_t major : {0u, 1u, 2u}) {
    SCOPED_TRACE(major);
    FileContents contents;
    contents.major_version = major;
    contents.minor_version = 1;
    contents.dictionary_count = 4;
    contents.last_sync_time = 8;
    contents.property_payload = "p";
    contents.entries = {Pair("a", "x", 4, true, true, 0)};
    std::unique_ptr<UserDictionary> dictionary = Load(File(contents));
    ASSERT_TRUE(dictionary->AddCount("b", "y", 2, true, false, 0));
    const std::string bytes = PersistedBytes(*dictionary);
    EXPECT_EQ(dictionary->GetSerializedSizeInBytes(), bytes.size());
    std::unique_ptr<UserDictionary> reloaded = NewUserDictionary(GetParam());
    ASSERT_TRUE(reloaded->TryLoadFromMemoryChunk(ChunkOfBytes(bytes)).ok());
    EXPECT_EQ(reloaded->GetVersion(), absl::StrCat(major, ".1"));
    EXPECT_EQ(DescribePairs(*reloaded), DescribePairs(*dictionary));
    EXPECT_EQ(reloaded->GetDictionaryCount(), 6u);
    EXPECT_EQ(reloaded->GetLastSyncTime(), 8u);
  }
}

TEST_P(UserDictionaryTest, CutFilesLoadEmptyWithWarning) {
  FileContents contents;
  contents.dictionary_count = 3;
  contents.property_payload = "prop";
  contents.entries = {Pair("ka", "ga", 3, true, true, 0),
                      Pair("kb", "gb", 1, false, false, 1)};
  const std::string bytes = File(contents);
  contents.major_version = 2;
  const std::string legacy = File(contents);
  for (const std::string& file : {bytes, legacy}) {
    for (size_t size = 0; size + 1 < file.size(); size += 3) {
      SCOPED_TRACE(size);
      std::unique_ptr<UserDictionary> dictionary =
          NewUserDictionary(GetParam());
      const MemoryChunk chunk = ChunkOfBytes(file.substr(0, size));
      absl::CaptureLogSink capture;
      ASSERT_TRUE(dictionary->LoadFromMemoryChunk(chunk, "").ok());
      EXPECT_EQ(dictionary->Size(), 0u);
      EXPECT_EQ(dictionary->GetVersion(), "");
      EXPECT_TRUE(HasMessage(capture, "Starting an empty user dictionary"));
    }
  }
}

TEST_P(UserDictionaryTest, CompactKeepsRecentEntriesOrMovesNothing) {
  std::unique_ptr<UserDictionary> dictionary = NewEmpty();
  for (int i = 0; i < 6; ++i) {
    ASSERT_TRUE(dictionary->InsertOrUpdate(absl::StrCat("k", i), "v", i + 1,
                                           true, false, false, 0));
  }
  const std::vector<std::string> before = DescribePairs(*dictionary);
  ASSERT_TRUE(dictionary->Compact(100));
  EXPECT_EQ(DescribePairs(*dictionary), before);

  // Two thirds last changed long ago: the recent third stays.
  const uint16_t today = user_dictionary_internal::Today();
  FileContents contents;
  contents.dictionary_count = 21;
  for (int i = 0; i < 6; ++i) {
    contents.entries.push_back(Pair(absl::StrCat("k", i), "v", i + 1, false,
                                    false, 0,
                                    static_cast<uint16_t>(
                                        i < 4 ? today - 100 : today)));
  }
  std::unique_ptr<UserDictionary> aged = Load(File(contents));
  ASSERT_TRUE(aged->Compact(100));
  EXPECT_THAT(DescribePairs(*aged), ElementsAre("k4=v#5 k0", "k5=v#6 k0"));
  EXPECT_EQ(aged->GetDictionaryCount(), 11u);
}

TEST_P(UserDictionaryTest, CompareEntryOrder) {
  const UserDictionary::Entry unmodified_empty = Pair("a", "x", 0, false, false, 0, 9);
  const UserDictionary::Entry newer = Pair("a", "x", 1, false, false, 0, 9);
  const UserDictionary::Entry older = Pair("a", "x", 9, false, true, 0, 8);
  const UserDictionary::Entry full = Pair("a", "x", 1, false, true, 0, 8);
  const UserDictionary::Entry more = Pair("a", "x", 2, false, false, 0, 8);
  EXPECT_FALSE(UserDictionary::CompareEntry(unmodified_empty, newer));
  EXPECT_TRUE(UserDictionary::CompareEntry(older, unmodified_empty));
  EXPECT_TRUE(UserDictionary::CompareEntry(newer, older));
  EXPECT_TRUE(UserDictionary::CompareEntry(full, more));
  EXPECT_TRUE(UserDictionary::CompareEntry(older, full));
  EXPECT_FALSE(UserDictionary::CompareEntry(full, older));
}

// Real data: the hunspell-ko words, keyed by their stored jamo form.
TEST_P(UserDictionaryTest, HunspellKoWordsPersistAndCompactByRebuild) {
  const auto words = hunspell_ko_testing::ReadHunspellKoWords();
  ASSERT_TRUE(words.ok()) << words.status();
  ASSERT_GE(words->size(), 60000u);
  std::unique_ptr<UserDictionary> dictionary = NewEmpty();
  uint64_t total = 0;
  for (size_t i = 0; i < 60000; ++i) {
    const int count = static_cast<int>(i % 5) + 1;
    ASSERT_TRUE(dictionary->InsertOrUpdate((*words)[i].stored,
                                           (*words)[i].composed, count, true,
                                           i % 3 == 0, false,
                                           static_cast<int>(i % 2)));
    total += count;
  }
  ASSERT_EQ(dictionary->Size(), 60000u);
  EXPECT_EQ(dictionary->GetDictionaryCount(), total);
  ASSERT_TRUE(dictionary->SetVersion("2.0"));
  dictionary->SetLastSyncTime(77);
  const std::vector<std::string> pairs = DescribePairs(*dictionary);

  std::unique_ptr<UserDictionary> reloaded =
      Load(PersistedBytes(*dictionary));
  EXPECT_EQ(reloaded->GetVersion(), "2.0");
  EXPECT_EQ(reloaded->GetDictionaryCount(), total);
  EXPECT_EQ(DescribePairs(*reloaded), pairs);

  ASSERT_TRUE(reloaded->Compact(10000));
  ASSERT_EQ(reloaded->Size(), 9000u);
  EXPECT_EQ(reloaded->GetVersion(), "2.0");
  EXPECT_EQ(reloaded->GetLastSyncTime(), 0u);
  // Every pair kept ranks at least as high as every pair dropped: all were
  // changed today, so all-full-tokens first, then the higher count.
  uint64_t kept_total = 0;
  int weakest_kept_rank = 1000;
  UserDictionary::TraverseIterator* iterator = reloaded->Traverse();
  ASSERT_NE(iterator, nullptr);
  size_t kept = 0;
  for (; !iterator->Done(); iterator->Next(), ++kept) {
    UserDictionary::Entry entry;
    ASSERT_TRUE(iterator->GetEntry(&entry));
    kept_total += entry.count;
    weakest_kept_rank = std::min(
        weakest_kept_rank, (entry.all_full_tokens ? 10 : 0) + entry.count);
  }
  iterator->Destroy();
  EXPECT_EQ(kept, 9000u);
  EXPECT_EQ(reloaded->GetDictionaryCount(), kept_total);
  int strongest_dropped_rank = -1;
  for (size_t i = 0; i < 60000; ++i) {
    if (reloaded->GetUserDictionaryData((*words)[i].stored,
                                        (*words)[i].composed, nullptr, nullptr,
                                        nullptr, nullptr, nullptr, nullptr)) {
      continue;
    }
    strongest_dropped_rank = std::max(
        strongest_dropped_rank,
        (i % 3 == 0 ? 10 : 0) + static_cast<int>(i % 5) + 1);
  }
  EXPECT_GE(weakest_kept_rank, strongest_dropped_rank);

  std::unique_ptr<UserDictionary> compacted =
      Load(PersistedBytes(*reloaded));
  EXPECT_EQ(compacted->GetVersion(), "2.0");
  EXPECT_EQ(compacted->Size(), 9000u);
  EXPECT_EQ(compacted->GetDictionaryCount(), kept_total);
  EXPECT_EQ(DescribePairs(*compacted), DescribePairs(*reloaded));
}

INSTANTIATE_TEST_SUITE_P(BothVariants, UserDictionaryTest,
                         ::testing::Values("DoubleTrieUserDictionary",
                                           "SingleTrieUserDictionary"));

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
