#include "i18n/input/engine/hmm/internal/storage/setting_manager.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/storage/setting_client.h"
#include "i18n/input/engine/hmm/internal/storage/setting_utils.h"
#include "i18n/input/engine/hmm/internal/storage/tagged_refcounted_ptr.h"
#include "i18n/input/engine/hmm/proto/data_setting.pb.h"
#include "i18n/input/engine/hmm/proto/setting_scheme.pb.h"
#include "i18n/input/engine/hmm/proto/setting_type.pb.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::Pair;

using SettingHolder = refcount::reffed_ptr<TaggedRefcountedPtr<std::string>>;

std::string DataIds(const std::vector<std::string>& ids) {
  proto::DataIdList list;
  for (const std::string& id : ids) list.add_data_id(id);
  return list.SerializeAsString();
}

// Records what a client reports.
class RecordingDelegate : public SettingDelegate {
 public:
  void OnSettingChanged(proto::SettingType type,
                        const std::string& setting) override {
    changes.emplace_back(type, setting);
  }
  void AfterSettingsChanged() override { ++after_changes; }

  std::vector<std::pair<proto::SettingType, std::string>> changes;
  int after_changes = 0;
};

// Counts the reads of clients.
class CountingSettingManager : public SettingManager {
 public:
  TaggedRefcountedPtr<std::string>* RefAndGetSetting(
      const std::string& engine_id, const std::string& user_id,
      int type) override {
    ++reads;
    return SettingManager::RefAndGetSetting(engine_id, user_id, type);
  }
  int reads = 0;
};

TEST(SettingManagerTest, StoresPerEngineUserAndType) {
  SettingManager manager;
  EXPECT_FALSE(manager.EnrollSetting("E", "u", proto::UNKNOWN_SETTING_TYPE, "x"));
  EXPECT_TRUE(manager.EnrollSetting("E", "u", proto::DECODER_SETTING, "d"));
  EXPECT_TRUE(manager.EnrollSetting("A#1", "u", proto::DECODER_SETTING, "a"));
  EXPECT_TRUE(manager.IsSettingEnrolled("E", "u", proto::DECODER_SETTING));
  EXPECT_FALSE(manager.IsSettingEnrolled("E", "v", proto::DECODER_SETTING));
  EXPECT_TRUE(
      manager.IsSettingVersionEnrolled("A", "u", "1", proto::DECODER_SETTING));
  EXPECT_FALSE(
      manager.IsSettingEnrolled("E", "u", proto::UNKNOWN_SETTING_TYPE));
  EXPECT_THAT(manager.GetEnrolledEngineIds(), ElementsAre("A#1", "E"));

  SettingHolder held(manager.RefAndGetSetting("E", "u", proto::DECODER_SETTING));
  ASSERT_NE(held, nullptr);
  EXPECT_EQ(*held->get(), "d");
  EXPECT_EQ(held->refcount(), 2);
  EXPECT_TRUE(manager.WithdrawSetting("E", "u", proto::DECODER_SETTING));
  EXPECT_TRUE(manager.WithdrawSetting("E", "u", proto::DECODER_SETTING));
  EXPECT_FALSE(manager.WithdrawSetting("E", "u", proto::UNKNOWN_SETTING_TYPE));
  EXPECT_TRUE(held->IsObsolete());
  EXPECT_EQ(*held->get(), "d");
  EXPECT_TRUE(manager.WithdrawSettingVersion("A", "u", "1",
                                             proto::DECODER_SETTING));
  EXPECT_THAT(manager.GetEnrolledEngineIds(), IsEmpty());
}

TEST(SettingManagerTest, OtherUsersFallBackToTheDefaultUser) {
  SettingManager manager;
  EXPECT_EQ(manager.RefAndGetSetting("E", "alice",
                                     proto::LANGUAGE_MODEL_DATA_SETTING),
            nullptr);
  ASSERT_TRUE(manager.EnrollSetting("E", kDefaultUserId,
                                    proto::LANGUAGE_MODEL_DATA_SETTING,
                                    DataIds({"lm"})));
  SettingHolder fallback(manager.RefAndGetSetting(
      "E", "alice", proto::LANGUAGE_MODEL_DATA_SETTING));
  SettingHolder own(manager.RefAndGetSetting(
      "E", kDefaultUserId, proto::LANGUAGE_MODEL_DATA_SETTING));
  ASSERT_NE(fallback, nullptr);
  EXPECT_EQ(fallback.get(), own.get());
  EXPECT_FALSE(manager.IsSettingEnrolled("E", "alice",
                                         proto::LANGUAGE_MODEL_DATA_SETTING));
  EXPECT_EQ(manager.RefAndGetSetting("F", "alice",
                                     proto::LANGUAGE_MODEL_DATA_SETTING),
            nullptr);
}

TEST(SettingManagerTest, SchemeVersionChoosesTheEngineIds) {
  struct Case {
    std::string version;
    bool also_plain;
    std::vector<std::string> engine_ids;
  };
  for (const Case& c : std::vector<Case>{{"2", false, {"E#2"}},
                                         {"2", true, {"E", "E#2"}},
                                         {"", false, {"E"}},
                                         {"", true, {"E"}}}) {
    SCOPED_TRACE(c.version + (c.also_plain ? " and plain" : ""));
    proto::SettingScheme scheme;
    scheme.mutable_version_setting()->set_accessor_version(c.version);
    scheme.mutable_version_setting()->set_flag_2(c.also_plain);
    scheme.mutable_decoder_setting();
    SettingManager manager;
    ASSERT_TRUE(manager.EnrollSettingScheme("E", "u", scheme.SerializeAsString()));
    const absl::btree_set<std::string> engine_ids =
        manager.GetEnrolledEngineIds();
    EXPECT_EQ(std::vector<std::string>(engine_ids.begin(), engine_ids.end()),
              c.engine_ids);
    for (const std::string& engine_id : c.engine_ids) {
      EXPECT_TRUE(
          manager.IsSettingEnrolled(engine_id, "u", proto::VERSION_SETTING));
      EXPECT_TRUE(
          manager.IsSettingEnrolled(engine_id, "u", proto::DECODER_SETTING));
    }
  }
}

TEST(SettingManagerTest, SchemeReplacesEverySettingOfItsEngineAndUser) {
  SettingManager manager;
  proto::SettingScheme scheme;
  scheme.set_engine_id("not a setting");
  scheme.mutable_zevozara_data_setting()->add_data_id("z");
  scheme.mutable_language_model_data_setting()->add_data_id("lm");
  scheme.mutable_prediction_ngram_model_data_setting()->add_model_data_id("p");
  scheme.mutable_token_dictionary_data_setting()->add_token_dictionary_data_id(
      "t");
  ASSERT_TRUE(manager.EnrollSettingScheme("E", "u", scheme.SerializeAsString()));
  ASSERT_TRUE(manager.EnrollSetting("E", "other", proto::ZEVOZARA_DATA_SETTING,
                                    "kept"));
  SettingHolder lm(
      manager.RefAndGetSetting("E", "u", proto::LANGUAGE_MODEL_DATA_SETTING));
  ASSERT_NE(lm, nullptr);
  EXPECT_EQ(*lm->get(), scheme.language_model_data_setting().SerializeAsString());
  SettingHolder prediction(manager.RefAndGetSetting(
      "E", "u", proto::PREDICTION_NGRAM_MODEL_DATA_SETTING));
  ASSERT_NE(prediction, nullptr);
  EXPECT_EQ(*prediction->get(),
            scheme.prediction_ngram_model_data_setting().SerializeAsString());
  EXPECT_TRUE(manager.IsSettingEnrolled("E", "u",
                                        proto::TOKEN_DICTIONARY_DATA_SETTING));

  scheme.clear_zevozara_data_setting();
  ASSERT_TRUE(manager.EnrollSettingScheme("E", "u", scheme.SerializeAsString()));
  EXPECT_FALSE(manager.IsSettingEnrolled("E", "u", proto::ZEVOZARA_DATA_SETTING));
  EXPECT_TRUE(
      manager.IsSettingEnrolled("E", "other", proto::ZEVOZARA_DATA_SETTING));
  // Stored again, though identical.
  EXPECT_TRUE(lm->IsObsolete());

  absl::CaptureLogSink sink;
  EXPECT_FALSE(manager.EnrollSettingScheme("E", "u", "\xff"));
  EXPECT_THAT(sink.Messages(), ElementsAre("Parsing from setting scheme failed."));
  EXPECT_TRUE(
      manager.IsSettingEnrolled("E", "u", proto::LANGUAGE_MODEL_DATA_SETTING));
}

class SettingClientTest : public ::testing::Test {
 protected:
  static constexpr proto::SettingType kTypes[] = {
      proto::LANGUAGE_MODEL_DATA_SETTING, proto::DECODER_SETTING};

  CountingSettingManager manager_;
  RecordingDelegate delegate_;
};

TEST_F(SettingClientTest, ReportsOnlyWhatChanged) {
  ASSERT_TRUE(manager_.EnrollSetting("E", "u", proto::LANGUAGE_MODEL_DATA_SETTING,
                                     DataIds({"lm"})));
  SettingClient client(&manager_, "E", "u", kTypes, 2, &delegate_);
  EXPECT_EQ(client.GetSetting(proto::LANGUAGE_MODEL_DATA_SETTING), nullptr);
  EXPECT_TRUE(client.RefreshSetting());
  EXPECT_THAT(delegate_.changes,
              ElementsAre(Pair(proto::LANGUAGE_MODEL_DATA_SETTING,
                               DataIds({"lm"}))));
  ASSERT_NE(client.GetSetting(proto::LANGUAGE_MODEL_DATA_SETTING), nullptr);
  EXPECT_EQ(*client.GetSetting(proto::LANGUAGE_MODEL_DATA_SETTING),
            DataIds({"lm"}));
  EXPECT_EQ(client.GetSetting(proto::ZEVOZARA_DATA_SETTING), nullptr);

  delegate_.changes.clear();
  delegate_.after_changes = 0;
  ASSERT_TRUE(manager_.EnrollSetting("E", "u", proto::DECODER_SETTING, "d"));
  EXPECT_TRUE(client.RefreshSetting());
  EXPECT_THAT(delegate_.changes,
              ElementsAre(Pair(proto::DECODER_SETTING, "d")));
  EXPECT_EQ(delegate_.after_changes, 1);
  EXPECT_FALSE(client.RefreshSetting());
  EXPECT_EQ(delegate_.after_changes, 1);

  // The same text again: the client re-reads it and reports nothing.
  TaggedRefcountedPtr<std::string>* const before =
      client.FindSettingPtr(proto::DECODER_SETTING);
  ASSERT_TRUE(manager_.EnrollSetting("E", "u", proto::DECODER_SETTING, "d"));
  EXPECT_FALSE(client.RefreshSetting());
  EXPECT_NE(client.FindSettingPtr(proto::DECODER_SETTING), before);
  EXPECT_EQ(delegate_.changes.size(), 1u);

  // A withdrawn setting is reported as the empty string.
  ASSERT_TRUE(manager_.WithdrawSetting("E", "u", proto::DECODER_SETTING));
  EXPECT_TRUE(client.RefreshSetting());
  EXPECT_THAT(delegate_.changes.back(), Pair(proto::DECODER_SETTING, ""));
  EXPECT_EQ(client.FindSettingPtr(proto::DECODER_SETTING), nullptr);
}

TEST_F(SettingClientTest, ResettingTheUserReadsEverySubscriptionAgain) {
  ASSERT_TRUE(manager_.EnrollSetting("E", "u", proto::LANGUAGE_MODEL_DATA_SETTING,
                                     "u's"));
  ASSERT_TRUE(manager_.EnrollSetting("E", "u", proto::DECODER_SETTING, "d"));
  ASSERT_TRUE(manager_.EnrollSetting("E", "v", proto::DECODER_SETTING, "v's"));
  SettingClient client(&manager_, "E", "u", kTypes, 2, &delegate_);
  ASSERT_TRUE(client.RefreshSetting());
  EXPECT_EQ(manager_.reads, 2);
  EXPECT_FALSE(client.RefreshSetting());
  EXPECT_EQ(manager_.reads, 2);

  EXPECT_FALSE(client.ResetUserId("u"));
  EXPECT_EQ(manager_.reads, 4);

  delegate_.changes.clear();
  EXPECT_TRUE(client.ResetUserId("v"));
  EXPECT_THAT(delegate_.changes,
              ElementsAre(Pair(proto::LANGUAGE_MODEL_DATA_SETTING, ""),
                          Pair(proto::DECODER_SETTING, "v's")));
}

TEST_F(SettingClientTest, VersionedClientReadsItsVersionAndOutlivesTheManager) {
  auto manager = std::make_unique<SettingManager>();
  ASSERT_TRUE(manager->EnrollSetting("E#3", "u", proto::DECODER_SETTING, "v3"));
  SettingClient client(manager.get(), "E", "u", "3", kTypes, 2, &delegate_);
  ASSERT_TRUE(client.RefreshSetting());
  manager.reset();
  ASSERT_NE(client.GetSetting(proto::DECODER_SETTING), nullptr);
  EXPECT_EQ(*client.GetSetting(proto::DECODER_SETTING), "v3");
}

TEST(SettingUtilsTest, ParsesDataIds) {
  std::vector<std::string> ids = {"stale"};
  EXPECT_TRUE(setting_utils::ParseDataIds(DataIds({"a", "b"}), &ids));
  EXPECT_THAT(ids, ElementsAre("a", "b"));
  EXPECT_FALSE(setting_utils::ParseDataIds("\xff", &ids));
  EXPECT_THAT(ids, IsEmpty());
}

TEST(SettingUtilsTest, InsertsADictionaryItemOnce) {
  proto::DictionaryDataSetting setting;
  EXPECT_TRUE(setting_utils::InsertDictionaryDataSettingItem(
      proto::DictionaryDataSetting::USER_DICTIONARY, "d", &setting));
  EXPECT_TRUE(setting_utils::InsertDictionaryDataSettingItem(
      proto::DictionaryDataSetting::SYSTEM_DICTIONARY, "d", &setting));
  EXPECT_FALSE(setting_utils::InsertDictionaryDataSettingItem(
      proto::DictionaryDataSetting::USER_DICTIONARY, "d", &setting));
  ASSERT_EQ(setting.item_size(), 2);
  EXPECT_EQ(setting.item(0).dictionary_type(),
            proto::DictionaryDataSetting::USER_DICTIONARY);
  EXPECT_EQ(setting.item(1).data_id(), "d");
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
