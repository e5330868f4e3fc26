#include "i18n/input/engine/hmm/internal/storage/mutable_dictionary_accessor.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "absl/log/capture_sink.h"
#include "absl/strings/str_cat.h"
#include "absl/strings/str_join.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/storage/data_info.h"
#include "i18n/input/engine/hmm/internal/storage/data_model_testing.h"
#include "i18n/input/engine/hmm/internal/storage/dictionary_utils.h"
#include "i18n/input/engine/hmm/internal/storage/learning_testing.h"
#include "i18n/input/engine/hmm/internal/storage/setting_manager.h"
#include "i18n/input/engine/hmm/internal/storage/user_dictionary.h"
#include "i18n/input/engine/hmm/internal/storage/user_dictionary_testing.h"
#include "i18n/input/engine/hmm/proto/data_scheme.pb.h"
#include "i18n/input/engine/hmm/proto/dictionary_property.pb.h"
#include "i18n/input/engine/hmm/proto/mutable_dictionary_accessor_setting.pb.h"
#include "i18n/input/engine/hmm/proto/setting_type.pb.h"
#include "i18n/input/engine/lib/internal/memory_chunk.h"
#include "i18n/input/engine/lib/internal/model_bytes_testing.h"
#include "i18n/input/engine/lib/internal/storage_persister.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;
using ::testing::UnorderedElementsAreArray;
using user_dictionary_testing::FileContents;

constexpr char kEngine[] = "engine";
constexpr char kUser[] = "user";
constexpr char kUserDictionaryId[] = "user_dictionary";
constexpr char kMotherHorse[] = "\xE5\xA6\x88\xE9\xA9\xAC";  // 妈马
using learning_testing::kMother;
const std::vector<std::string> kMaMa = {"ma", "ma"};
const std::vector<int> kChineseTwice = {learning_testing::kReadingLanguage,
                                        learning_testing::kReadingLanguage};

// "tokens=value k<type>" with " f" for full tokens and " m" when modified;
// "*" stands for the tokens of a target-key entry. Entries of count 0
// (removed) are left out.
std::vector<std::string> DescribeEntries(
    const std::vector<MutableDictionaryEntry>& entries,
    bool with_counts = false) {
  std::vector<std::string> described;
  for (const MutableDictionaryEntry& entry : entries) {
    if (entry.count == 0) continue;
    std::string text = entry.source_tokens.empty()
                           ? "*"
                           : absl::StrJoin(entry.source_tokens, " ");
    absl::StrAppend(&text, "=", entry.value, " k", entry.key_type,
                    entry.all_full_tokens ? " f" : "",
                    entry.modified ? " m" : "");
    if (with_counts) absl::StrAppend(&text, " #", entry.count);
    described.push_back(text);
  }
  return described;
}

std::vector<std::string> Exported(const MutableDictionaryAccessor& accessor,
                                  unsigned int filter = 0,
                                  bool with_counts = false) {
  std::vector<MutableDictionaryEntry> entries;
  EXPECT_TRUE(accessor.Export(filter, &entries));
  return DescribeEntries(entries, with_counts);
}

std::string Persisted(const MutableDictionaryAccessor& accessor) {
  MemoryChunk chunk;
  MemoryChunkStoragePersister persister(&chunk);
  if (!accessor.Persist(&persister)) return "";
  return std::string(chunk.GetConstBasePointer(), chunk.GetSize());
}

class MutableDictionaryAccessorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(learning_testing::EnrollLearningData(&data_manager_));
  }

  void EnrollScheme(const proto::MutableDictionaryAccessorSetting* setting,
                    const std::string& version = "") {
    ASSERT_TRUE(setting_manager_.EnrollSettingScheme(
        kEngine, kUser,
        learning_testing::LearningSettingScheme(setting, version)
            .SerializeAsString()));
  }
  void EnrollAccessorSetting(
      const proto::MutableDictionaryAccessorSetting& setting) {
    EnrollScheme(&setting);
  }

  void EnrollUserDictionary(const std::string& data_id,
                            const std::string& file) {
    ASSERT_FALSE(file.empty());
    ASSERT_TRUE(data_manager_.EnrollData(
        data_id,
        DataInfo(
            proto::AUTOMATIC_DATA_TYPE,
            engine_testing::ChunkOfBytes(data_model_testing::WithNameHeader(
                DoubleTrieUserDictionary::kClassName, file)))));
  }
  void EnrollUserDictionary(const std::string& data_id = kUserDictionaryId,
                            const FileContents& contents = FileContents()) {
    EnrollUserDictionary(data_id,
                         user_dictionary_testing::UserDictionaryFile(
                             DoubleTrieUserDictionary::kClassName, contents));
  }

  // Constructor (A): over the data manager's model.
  std::unique_ptr<MutableDictionaryAccessor> SharedAccessor(
      const std::string& data_id = kUserDictionaryId) {
    return std::make_unique<MutableDictionaryAccessor>(
        kEngine, kUser, data_id, &data_manager_, &setting_manager_);
  }
  // Constructor (B): over a private, new dictionary.
  std::unique_ptr<MutableDictionaryAccessor> PrivateAccessor(
      const std::string& version = "") {
    return std::make_unique<MutableDictionaryAccessor>(
        kEngine, kUser, &data_manager_, &setting_manager_, version);
  }

  DataManager data_manager_;
  SettingManager setting_manager_;
};

TEST_F(MutableDictionaryAccessorTest, ValueOperationsRespectTheLengthLimit) {
  proto::MutableDictionaryAccessorSetting setting;
  setting.set_max_value_length(4);
  setting.set_index_by_target_token_key(true);
  EnrollAccessorSetting(setting);
  const std::unique_ptr<MutableDictionaryAccessor> accessor = PrivateAccessor();
  const std::vector<std::string> ma = {"ma"};
  const std::vector<int> chinese = {learning_testing::kReadingLanguage};
  const std::vector<std::function<bool(const std::string&)>> operations = {
      [&](const std::string& v) {
        return accessor->InsertOrUpdate(ma, chinese, v, 2, true, true);
      },
      [&](const std::string& v) {
        return accessor->InsertOrUpdate(ma, v, 2, true);
      },
      [&](const std::string& v) {
        return accessor->InsertOrUpdate(v, 2, true);
      },
      [&](const std::string& v) {
        return accessor->AddCount(ma, chinese, v, 1, true);
      },
      [&](const std::string& v) { return accessor->AddCount(ma, v, 1); },
      [&](const std::string& v) {
        return accessor->DecreaseCount(ma, chinese, v, 1);
      },
      [&](const std::string& v) { return accessor->DecreaseCount(ma, v, 1); },
      [&](const std::string& v) {
        return accessor->MarkAsUnmodified(ma, chinese, v, 3);
      },
      [&](const std::string& v) {
        return accessor->MarkAsUnmodified(ma, v, 3);
      },
      [&](const std::string& v) {
        return accessor->MarkAsUnmodified(ma, chinese, v);
      },
      [&](const std::string& v) { return accessor->MarkAsUnmodified(ma, v); },
      [&](const std::string& v) { return accessor->Remove(ma, chinese, v); },
      [&](const std::string& v) { return accessor->Remove(ma, v); },
      [&](const std::string& v) { return accessor->Remove(v); },
  };
  // Four bytes, which without the limit give the keys of 妈.
  const std::string four_bytes = std::string(kMother) + " ";
  for (size_t i = 0; i < operations.size(); ++i) {
    // Each operation finds the typed key of 妈 with count 3.
    ASSERT_TRUE(accessor->Clear());
    ASSERT_TRUE(accessor->InsertOrUpdate(ma, kMother, 3, true));
    const std::vector<std::string> seeded = Exported(*accessor);
    EXPECT_FALSE(operations[i](four_bytes)) << "operation " << i;
    EXPECT_EQ(Exported(*accessor), seeded) << "operation " << i;
    EXPECT_TRUE(operations[i](kMother)) << "operation " << i;
  }
}

TEST_F(MutableDictionaryAccessorTest, CountsAreCheckedBeforeTheDictionary) {
  EnrollScheme(nullptr);
  const std::unique_ptr<MutableDictionaryAccessor> accessor = PrivateAccessor();
  EXPECT_TRUE(accessor->AddCount(kMaMa, kMotherHorse, 0));
  EXPECT_TRUE(accessor->DecreaseCount(kMaMa, kMotherHorse, 0));
  EXPECT_EQ(accessor->GetDictionarySize(), 0u);
  EXPECT_FALSE(accessor->AddCount(kMaMa, kMotherHorse, -1));
  EXPECT_FALSE(accessor->DecreaseCount(kMaMa, kMotherHorse, -1));
  EXPECT_FALSE(accessor->InsertOrUpdate(kMotherHorse, -1, false));
  EXPECT_EQ(accessor->GetDictionarySize(), 0u);

  ASSERT_TRUE(accessor->AddCount(kMaMa, kMotherHorse, 3));
  EXPECT_THAT(
      Exported(*accessor, 0, true),
      UnorderedElementsAre("ma ma=" + std::string(kMotherHorse) + " k0 f m #3",
                           "m m=" + std::string(kMotherHorse) + " k2 m #1",
                           "m ma=" + std::string(kMotherHorse) + " k2 m #1",
                           "ma m=" + std::string(kMotherHorse) + " k2 m #1"));
  EXPECT_EQ(accessor->GetDictionaryCount(), 3u);
  ASSERT_TRUE(accessor->DecreaseCount(kMaMa, kMotherHorse, 2));
  EXPECT_THAT(
      Exported(*accessor, 0, true),
      ::testing::Contains("ma ma=" + std::string(kMotherHorse) + " k0 f m #1"));
}

TEST_F(MutableDictionaryAccessorTest, InsertOfCountZeroRemovesUnmodified) {
  EnrollScheme(nullptr);
  const std::unique_ptr<MutableDictionaryAccessor> accessor = PrivateAccessor();
  ASSERT_TRUE(accessor->InsertOrUpdate(kMaMa, kChineseTwice, kMotherHorse, 5,
                                       true, true));
  const std::vector<std::string> inserted = Exported(*accessor);
  ASSERT_EQ(inserted.size(), 4u);
  EXPECT_FALSE(accessor->InsertOrUpdate(kMaMa, kChineseTwice, kMotherHorse, 0,
                                        true, true));
  EXPECT_EQ(Exported(*accessor), inserted);
  EXPECT_TRUE(accessor->InsertOrUpdate(kMaMa, kChineseTwice, kMotherHorse, 0,
                                       false, true));
  EXPECT_THAT(Exported(*accessor), IsEmpty());
}

TEST_F(MutableDictionaryAccessorTest, EmptySourceTokensUseTheTargetKey) {
  EnrollScheme(nullptr);
  const std::unique_ptr<MutableDictionaryAccessor> plain = PrivateAccessor();
  EXPECT_FALSE(plain->InsertOrUpdate({}, {}, kMother, 2, true, true));
  EXPECT_FALSE(plain->AddCount({}, kMother, 2));
  EXPECT_FALSE(plain->MarkAsUnmodified({}, kMother));
  EXPECT_FALSE(plain->DecreaseCount({}, kMother, 1));
  EXPECT_THAT(Exported(*plain), IsEmpty());

  proto::MutableDictionaryAccessorSetting setting;
  setting.set_index_by_target_token_key(true);
  EnrollAccessorSetting(setting);
  const std::unique_ptr<MutableDictionaryAccessor> accessor = PrivateAccessor();
  EXPECT_TRUE(accessor->InsertOrUpdate({}, {}, kMother, 2, true, true));
  EXPECT_THAT(Exported(*accessor, 0, true),
              ElementsAre("*=" + std::string(kMother) + " k0 m #2"));
  EXPECT_TRUE(accessor->MarkAsUnmodified({}, kMother, 2));
  EXPECT_THAT(Exported(*accessor),
              ElementsAre("*=" + std::string(kMother) + " k0"));
  // With typed tokens the target key is of type 2 beside the typed keys.
  EXPECT_TRUE(accessor->InsertOrUpdate({"ma"}, kMother, 1, true));
  EXPECT_THAT(Exported(*accessor, 1),
              UnorderedElementsAre("ma=" + std::string(kMother) + " k0 f m",
                                   "m=" + std::string(kMother) + " k2 m"));
}

TEST_F(MutableDictionaryAccessorTest, DecreaseAndMarkFollowTheTypedKey) {
  EnrollScheme(nullptr);
  const std::unique_ptr<MutableDictionaryAccessor> accessor = PrivateAccessor();
  // No keys for an unknown token: nothing failed.
  EXPECT_TRUE(accessor->DecreaseCount({"xyz"}, kMother, 1));
  EXPECT_FALSE(accessor->MarkAsUnmodified({"xyz"}, kMother));

  ASSERT_TRUE(accessor->InsertOrUpdate({"ma"}, kMother, 4, true));
  EXPECT_FALSE(accessor->MarkAsUnmodified({"ma"}, kMother, 3));
  EXPECT_TRUE(accessor->MarkAsUnmodified({"ma"}, kMother, 4));
  EXPECT_THAT(Exported(*accessor, 1),
              ElementsAre("m=" + std::string(kMother) + " k2 m"));
  EXPECT_TRUE(accessor->MarkAsUnmodified({"m"}, kMother));
  EXPECT_THAT(Exported(*accessor, 1), IsEmpty());
}

TEST_F(MutableDictionaryAccessorTest, RemoveTakesEveryKeyOfTheValue) {
  EnrollScheme(nullptr);
  const std::unique_ptr<MutableDictionaryAccessor> accessor = PrivateAccessor();
  ASSERT_TRUE(accessor->InsertOrUpdate(kMotherHorse, 3, true));
  ASSERT_TRUE(accessor->InsertOrUpdate({"ma"}, kMother, 3, true));
  ASSERT_EQ(Exported(*accessor).size(), 8u);  // six keys of 妈马, two of 妈
  EXPECT_TRUE(accessor->Remove(kMotherHorse));
  EXPECT_THAT(Exported(*accessor),
              UnorderedElementsAre("ma=" + std::string(kMother) + " k0 f m",
                                   "m=" + std::string(kMother) + " k2 m"));
  EXPECT_FALSE(accessor->Remove(kMotherHorse));  // nothing left to find

  // By typed tokens: the typed key and its expansions.
  EXPECT_TRUE(accessor->Remove({"ma"}, kMother));
  EXPECT_THAT(Exported(*accessor), IsEmpty());
  EXPECT_FALSE(accessor->Remove({"ma"}, kMother));
  EXPECT_FALSE(accessor->Remove({"xyz"}, kMother));
}

TEST_F(MutableDictionaryAccessorTest, ExportFiltersAndDecodesInTextOrder) {
  proto::MutableDictionaryAccessorSetting setting;
  setting.set_index_by_target_token_key(true);
  EnrollAccessorSetting(setting);
  const std::unique_ptr<MutableDictionaryAccessor> accessor = PrivateAccessor();
  // Typed "ma m": full-token keys of type 2 and a key with an initial of
  // type 0.
  ASSERT_TRUE(accessor->InsertOrUpdate({"ma", "m"}, kChineseTwice, kMotherHorse,
                                       2, true, true));
  ASSERT_TRUE(accessor->InsertOrUpdate({"ba"}, kMother, 2, false));
  const std::string word = kMotherHorse;
  const std::string mother = kMother;
  EXPECT_THAT(Exported(*accessor, 2),
              UnorderedElementsAre("ma ma=" + word + " k2 f m",
                                   "ma m\xC4\x81=" + word + " k2 f m",
                                   "ba=" + mother + " k0 f"));
  EXPECT_THAT(
      Exported(*accessor, 4),
      UnorderedElementsAre("ma m=" + word + " k0 m", "ba=" + mother + " k0 f"));
  EXPECT_THAT(Exported(*accessor, 1 | 4),
              UnorderedElementsAre("ma m=" + word + " k0 m"));
  EXPECT_EQ(Exported(*accessor, 0).size(), 10u);  // with target keys

  std::vector<MutableDictionaryEntry> entries(1);
  ASSERT_TRUE(accessor->Export(1 | 4, &entries));
  ASSERT_EQ(entries.size(), 2u);  // appended to what was there
  EXPECT_THAT(entries[1].source_tokens, ElementsAre("ma", "m"));
  EXPECT_THAT(entries[1].language_ids,
              ElementsAre(learning_testing::kReadingLanguage,
                          learning_testing::kReadingLanguage));
  EXPECT_FALSE(accessor->Export(0, nullptr));
}

TEST_F(MutableDictionaryAccessorTest, NewEmptyDictionaryStaysUntilResetUser) {
  proto::MutableDictionaryAccessorSetting setting;
  setting.set_token_string_reversed(false);
  EnrollScheme(&setting, "2.1");
  FileContents old_file;
  old_file.major_version = 2;
  old_file.minor_version = 1;  // a layout that keeps the property
  EnrollUserDictionary(kUserDictionaryId, old_file);
  const std::unique_ptr<MutableDictionaryAccessor> accessor = SharedAccessor();
  ASSERT_EQ(accessor->GetSettingVersion(), "2.1");
  ASSERT_TRUE(accessor->AddCount(kMaMa, kMotherHorse, 2));
  const std::vector<std::string> shared = Exported(*accessor);

  ASSERT_TRUE(accessor->NewEmptyDictionary());
  EXPECT_EQ(accessor->GetDictionarySize(), 0u);
  ASSERT_TRUE(accessor->AddCount({"ma"}, kMother, 1));
  accessor->RefreshData();
  EXPECT_EQ(Exported(*accessor).size(), 2u);

  // The new dictionary has the accessor's version and the setting's key
  // order.
  std::unique_ptr<UserDictionary> reloaded =
      user_dictionary_testing::NewUserDictionary(
          DoubleTrieUserDictionary::kClassName);
  ASSERT_TRUE(reloaded
                  ->LoadFromMemoryChunk(
                      engine_testing::ChunkOfBytes(Persisted(*accessor)), "")
                  .ok());
  EXPECT_EQ(reloaded->GetVersion(), "2.1");
  MemoryChunk payload;
  ASSERT_TRUE(reloaded->GetPropertyPayload(&payload));
  internal::proto::DictionaryPropertyProto property;
  ASSERT_TRUE(dictionary_utils::ParseDictionaryPropertyFromMemoryChunk(
      payload, &property));
  EXPECT_TRUE(property.has_token_string_reversed());
  EXPECT_FALSE(property.token_string_reversed());

  accessor->ResetUser(kUser, kUserDictionaryId);
  EXPECT_EQ(Exported(*accessor), shared);
}

TEST_F(MutableDictionaryAccessorTest, DuplicateDetachesOntoACopy) {
  EnrollScheme(nullptr);
  EnrollUserDictionary();
  const std::unique_ptr<MutableDictionaryAccessor> accessor = SharedAccessor();
  const std::unique_ptr<MutableDictionaryAccessor> other = SharedAccessor();
  ASSERT_TRUE(accessor->AddCount(kMaMa, kMotherHorse, 2));
  const std::vector<std::string> shared = Exported(*other);
  ASSERT_EQ(shared.size(), 4u);

  ASSERT_TRUE(accessor->DuplicateDictionary());
  EXPECT_EQ(Exported(*accessor), shared);
  ASSERT_TRUE(accessor->AddCount({"ba"}, kMother, 1));
  accessor->RefreshData();
  EXPECT_EQ(Exported(*accessor).size(), 6u);
  EXPECT_EQ(Exported(*other), shared);

  accessor->ResetUser(kUser, kUserDictionaryId);
  EXPECT_EQ(Exported(*accessor), shared);
}

TEST_F(MutableDictionaryAccessorTest, ConstructorsStripDifferently) {
  EnrollScheme(nullptr);
  EnrollUserDictionary();
  const std::string spaced = std::string(kMother) + " ";
  EXPECT_FALSE(PrivateAccessor()->InsertOrUpdate(spaced, 1, true));
  EXPECT_TRUE(SharedAccessor()->InsertOrUpdate(spaced, 1, true));

  // A setting gives both its characters, the default ones when unset.
  proto::MutableDictionaryAccessorSetting setting;
  setting.set_max_value_length(64);
  EnrollAccessorSetting(setting);
  EXPECT_TRUE(PrivateAccessor()->InsertOrUpdate(spaced, 1, true));
}

TEST_F(MutableDictionaryAccessorTest, UnparsableVersionSettingIsLogged) {
  EnrollScheme(nullptr);
  ASSERT_TRUE(setting_manager_.EnrollSetting(kEngine, kUser,
                                             proto::VERSION_SETTING, "\xFF"));
  absl::CaptureLogSink capture;
  const std::unique_ptr<MutableDictionaryAccessor> accessor = PrivateAccessor();
  EXPECT_THAT(capture.Messages(),
              ::testing::Contains(
                  "Failed to parse version setting for accessor: engine"));
  EXPECT_EQ(accessor->GetSettingVersion(), "");
  EXPECT_TRUE(accessor->AddCount({"ma"}, kMother, 1));
}

TEST_F(MutableDictionaryAccessorTest, OnlyUserDictionaryClassesAreMade) {
  for (const char* class_name : {"WordIDTable", "Nope"}) {
    SCOPED_TRACE(class_name);
    proto::MutableDictionaryAccessorSetting setting;
    setting.set_user_dictionary_class_name(class_name);
    EnrollAccessorSetting(setting);
    // No model under the data id: nothing held.
    const std::unique_ptr<MutableDictionaryAccessor> accessor =
        SharedAccessor("missing");
    EXPECT_FALSE(accessor->NewEmptyDictionary());
    EXPECT_FALSE(accessor->AddCount({"ma"}, kMother, 1));
    EXPECT_FALSE(accessor->Clear());
    EXPECT_FALSE(accessor->Compact(10));
    EXPECT_FALSE(accessor->DuplicateDictionary());
    EXPECT_EQ(accessor->GetDictionarySize(), 0u);
    EXPECT_EQ(Persisted(*accessor), "");
    std::vector<MutableDictionaryEntry> entries;
    EXPECT_FALSE(accessor->Export(0, &entries));
    EXPECT_FALSE(PrivateAccessor()->AddCount({"ma"}, kMother, 1));
  }
}

TEST_F(MutableDictionaryAccessorTest, DictionaryUpkeep) {
  EnrollScheme(nullptr, "2.0");
  const std::unique_ptr<MutableDictionaryAccessor> accessor = PrivateAccessor();
  EXPECT_EQ(accessor->GetSettingVersion(), "2.0");
  accessor->SetLastSyncTime(42);
  EXPECT_EQ(accessor->GetLastSyncTime(), 42u);
  EXPECT_FALSE(accessor->Persist(nullptr));
  ASSERT_TRUE(accessor->InsertOrUpdate(kMotherHorse, 4, true));
  EXPECT_TRUE(accessor->Compact(1000));
  EXPECT_EQ(Exported(*accessor).size(), 6u);
  EXPECT_TRUE(accessor->Clear());
  EXPECT_EQ(accessor->GetDictionarySize(), 0u);
  EXPECT_EQ(accessor->GetDictionaryCount(), 0u);
  EXPECT_TRUE(accessor->AddCount({"ma"}, kMother, 1));
}

TEST_F(MutableDictionaryAccessorTest, MigrationKeepsTheFullTokenEntries) {
  EnrollScheme(nullptr, "2.0");
  FileContents old_file;
  old_file.major_version = 2;
  old_file.minor_version = 0;
  EnrollUserDictionary(kUserDictionaryId, old_file);
  const std::unique_ptr<MutableDictionaryAccessor> old_accessor =
      SharedAccessor();
  ASSERT_TRUE(old_accessor->InsertOrUpdate(kMotherHorse, 7, true));
  ASSERT_TRUE(old_accessor->AddCount({"ba"}, kMother, 3));
  ASSERT_TRUE(old_accessor->AddCount(kMaMa, kMotherHorse, 2));
  std::vector<MutableDictionaryEntry> old_entries;
  ASSERT_TRUE(old_accessor->Export(2, &old_entries));
  ASSERT_EQ(DescribeEntries(old_entries).size(), 3u);

  // The engine's settings of the new version.
  EnrollScheme(nullptr, "3.1");
  const std::unique_ptr<MutableDictionaryAccessor> new_accessor =
      PrivateAccessor("3.1");
  for (const MutableDictionaryEntry& entry : old_entries) {
    EXPECT_TRUE(new_accessor->InsertOrUpdate(
        entry.source_tokens, entry.language_ids, entry.value, entry.count,
        entry.modified, true));
  }
  EnrollUserDictionary("migrated", Persisted(*new_accessor));
  const std::unique_ptr<MutableDictionaryAccessor> reloaded =
      SharedAccessor("migrated");
  EXPECT_THAT(Exported(*reloaded, 2, true),
              UnorderedElementsAreArray(DescribeEntries(old_entries, true)));
}

TEST_F(MutableDictionaryAccessorTest, AccessorsShareADictionaryAcrossThreads) {
  constexpr int kCalls = 1000;
  EnrollScheme(nullptr);
  EnrollUserDictionary("shared");
  EnrollUserDictionary("reference");
  {
    const std::unique_ptr<MutableDictionaryAccessor> reference =
        SharedAccessor("reference");
    for (int i = 0; i < 2 * kCalls; ++i) {
      ASSERT_TRUE(reference->AddCount(kMaMa, kMotherHorse, 1));
    }
  }
  {
    const std::unique_ptr<MutableDictionaryAccessor> first =
        SharedAccessor("shared");
    const std::unique_ptr<MutableDictionaryAccessor> second =
        SharedAccessor("shared");
    // Shared readers now and then: they run beside the other thread's
    // writer.
    auto count = [](MutableDictionaryAccessor* accessor) {
      for (int i = 0; i < kCalls; ++i) {
        accessor->AddCount(kMaMa, kMotherHorse, 1);
        if (i % 100 == 0) {
          std::vector<MutableDictionaryEntry> entries;
          accessor->Export(0, &entries);
          accessor->GetDictionaryCount();
        }
      }
    };
    std::thread first_thread(count, first.get());
    std::thread second_thread(count, second.get());
    first_thread.join();
    second_thread.join();
  }
  const std::unique_ptr<MutableDictionaryAccessor> shared =
      SharedAccessor("shared");
  const std::unique_ptr<MutableDictionaryAccessor> reference =
      SharedAccessor("reference");
  EXPECT_EQ(Exported(*shared, 0, true), Exported(*reference, 0, true));
  EXPECT_THAT(Exported(*shared, 0, true),
              ::testing::Contains("ma ma=" + std::string(kMotherHorse) +
                                  " k0 f m #2000"));
  EXPECT_EQ(shared->GetDictionaryCount(), reference->GetDictionaryCount());
  EXPECT_EQ(shared->GetDictionaryCount(), 2000u);
}

TEST_F(MutableDictionaryAccessorTest, SettingChangesRunUnderTheAccessorLock) {
  // New dictionaries pick up changed settings while another thread counts
  // words through the same accessor; the setting fields are shared.
  constexpr int kRounds = 200;
  EnrollScheme(nullptr);
  const std::unique_ptr<MutableDictionaryAccessor> accessor = PrivateAccessor();
  std::thread counter([&accessor] {
    for (int i = 0; i < kRounds; ++i) accessor->AddCount({"ma"}, kMother, 1);
  });
  for (int i = 0; i < kRounds; ++i) {
    proto::MutableDictionaryAccessorSetting setting;
    setting.set_max_value_length(i % 2 == 0 ? 2 : 64);
    setting.set_index_by_target_token_key(i % 3 == 0);
    EnrollAccessorSetting(setting);
    EXPECT_TRUE(accessor->NewEmptyDictionary());
  }
  counter.join();
  // The last setting admits the word.
  EXPECT_TRUE(accessor->AddCount({"ma"}, kMother, 1));
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
