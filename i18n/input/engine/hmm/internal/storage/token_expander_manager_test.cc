#include "i18n/input/engine/hmm/internal/storage/token_expander_manager.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "absl/log/capture_sink.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "i18n/input/engine/hmm/internal/storage/data_info.h"
#include "i18n/input/engine/hmm/internal/storage/data_manager.h"
#include "i18n/input/engine/hmm/internal/storage/data_model_testing.h"
#include "i18n/input/engine/hmm/internal/storage/setting_manager.h"
#include "i18n/input/engine/hmm/internal/storage/storage_testing.h"
#include "i18n/input/engine/hmm/internal/storage/token_expander_testing.h"

namespace i18n_input {
namespace engine {
namespace hmm {
namespace {

using token_expander_testing::DirectMappingTables;
using token_expander_testing::ExpanderData;
using token_expander_testing::ExpanderIteratorPtr;
using token_expander_testing::ExpanderSetting;
using token_expander_testing::ExpandToken;
using token_expander_testing::Expansion;
using token_expander_testing::MakeDirectMappingExpander;
using token_expander_testing::MakeInMemoryExpander;
using token_expander_testing::TestExpanderOptions;
using token_expander_testing::TestToken;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using Entry = TokenExpanderBuilderInterface::Entry;

constexpr char kExpanderEngine[] = "engine";
constexpr char kExpanderUser[] = "user";
constexpr uint64_t kCategoryOneBit = uint64_t{1} << 29;

TestExpanderOptions OfType(proto::TokenExpansionType type,
                           bool pass_through = false) {
  TestExpanderOptions options;
  options.type = type;
  options.pass_through_unmapped = pass_through;
  return options;
}

class TokenExpanderManagerTest : public ::testing::Test {
 protected:
  void Enroll(const std::string& data_id,
              const TokenExpanderInterface& expander) {
    ASSERT_TRUE(data_manager_.EnrollData(data_id, ExpanderData(expander)));
  }

  void EnrollInMemory(const std::string& data_id,
                      const std::vector<Entry>& entries,
                      const TestExpanderOptions& options) {
    Enroll(data_id, *MakeInMemoryExpander(entries, options));
  }

  void Follow(const std::string& setting,
              const std::string& user = kExpanderUser) {
    ASSERT_TRUE(setting_manager_.EnrollSetting(
        kExpanderEngine, user, proto::TOKEN_EXPANDER_DATA_SETTING, setting));
  }

  std::unique_ptr<TokenExpanderManager> RefreshedManager() {
    auto manager = std::make_unique<TokenExpanderManager>(
        &data_manager_, &setting_manager_, kExpanderEngine, kExpanderUser);
    manager->RefreshData();
    return manager;
  }

  // What the manager makes of `source` through the types.
  static std::vector<Expansion> Expand(
      const TokenExpanderManager& manager,
      const std::vector<proto::TokenExpansionType>& types, uint64_t source) {
    ExpanderIteratorPtr iterator(manager.GetIterator(types));
    return ExpandToken(iterator.get(), TestToken(source));
  }

  DataManager data_manager_;
  SettingManager setting_manager_;
};

TEST_F(TokenExpanderManagerTest, PassesTokensThroughBeforeTheFirstRefresh) {
  EnrollInMemory("a", {{3, {30}, {-1}}}, OfType(proto::INITIAL));
  Follow(ExpanderSetting({"a"}));
  TokenExpanderManager manager(&data_manager_, &setting_manager_,
                               kExpanderEngine, kExpanderUser);
  EXPECT_FALSE(manager.IsExpanderSupported(proto::INITIAL));
  ExpanderIteratorPtr iterator(manager.GetIterator({proto::INITIAL}));
  ASSERT_NE(iterator, nullptr);
  EXPECT_THAT(ExpandToken(iterator.get(), TestToken(3, 9)),
              ElementsAre(Expansion{3, 9, 0}));
  float score = 1;
  ASSERT_TRUE(iterator->Reset(TestToken(3, 9)));
  EXPECT_TRUE(iterator->Get(nullptr, &score));
  EXPECT_EQ(score, 0.0f);

  manager.RefreshData();
  EXPECT_TRUE(manager.IsExpanderSupported(proto::INITIAL));
  EXPECT_FALSE(manager.IsExpanderSupported(proto::FUZZY));
  EXPECT_THAT(Expand(manager, {proto::INITIAL}, 3),
              ElementsAre(Expansion{30, 26, -1}));
  manager.Reset();
  EXPECT_FALSE(manager.IsExpanderSupported(proto::INITIAL));
}

TEST_F(TokenExpanderManagerTest, LogsBadSettingsAndSkipsBadIds) {
  EnrollInMemory("good", {{3, {30}, {-1}}}, OfType(proto::INITIAL));
  EnrollInMemory("untyped", {{3, {31}, {-1}}}, OfType(proto::UNDEFINED));
  DataInfo other_class(proto::SPECIFIED_TYPE_NAME,
                       storage_testing::ChunkOfBytes(
                           data_model_testing::TestDataModelBytes("x")));
  other_class.type_name = data_model_testing::TestDataModel::kClassName;
  ASSERT_TRUE(data_manager_.EnrollData("other_class", other_class));
  struct Case {
    std::string setting;
    std::string logged;
    bool initial;
  };
  const Case cases[] = {
      {"\xFF\xFF", "Parse token expansion setting failed.", false},
      {ExpanderSetting({"missing", "good"}),
       "Could not find token expander interface with id missing", true},
      {ExpanderSetting({"other_class", "good"}),
       "Could not find token expander interface with id other_class", true},
      {ExpanderSetting({"untyped", "good"}),
       "The type of token expander untypedis invalid.", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    Follow(c.setting);
    absl::CaptureLogSink capture;
    const auto manager = RefreshedManager();
    EXPECT_THAT(capture.Messages(), Contains(c.logged));
    EXPECT_EQ(manager->IsExpanderSupported(proto::INITIAL), c.initial);
    EXPECT_FALSE(manager->IsExpanderSupported(proto::UNDEFINED));
    if (c.initial) {
      EXPECT_THAT(Expand(*manager, {proto::INITIAL}, 3),
                  ElementsAre(Expansion{30, 26, -1}));
    }
  }
}

// A maps 1 to 2; B maps 2 to 3 and 1 to 4; both pass unmapped tokens on.
TEST_F(TokenExpanderManagerTest, AppliesInSettingOrderAndTypesInRequestOrder) {
  EnrollInMemory("a", {{1, {2}, {-1}}}, OfType(proto::INITIAL, true));
  EnrollInMemory("b", {{2, {3}, {-1}}, {1, {4}, {-1}}},
                 OfType(proto::INITIAL, true));
  // As B but FUZZY, and read in place.
  DirectMappingTables fuzzy;
  fuzzy.key_ids = {1, 2};
  fuzzy.start_positions = {0, 1};
  fuzzy.target_ids = {4, 3};
  fuzzy.score_bytes = std::string("\x00\x00", 2);
  fuzzy.is_secondary_index = {false, false};
  Enroll("fuzzy", *MakeDirectMappingExpander(fuzzy, OfType(proto::FUZZY, true)));

  Follow(ExpanderSetting({"b", "a", "fuzzy"}));
  auto manager = RefreshedManager();
  EXPECT_THAT(Expand(*manager, {proto::INITIAL}, 1),
              ElementsAre(Expansion{4, 26, -1}));
  // FUZZY first: 1 -> 4, which INITIAL passes on; INITIAL first: 1 -> 4 ->
  // 4, then A: 4 passes, and FUZZY 4 passes.
  EXPECT_THAT(Expand(*manager, {proto::FUZZY, proto::INITIAL}, 2),
              ElementsAre(Expansion{3, 26, 0}));
  EXPECT_THAT(Expand(*manager, {proto::INITIAL, proto::FUZZY}, 2),
              ElementsAre(Expansion{3, 26, -1}));

  Follow(ExpanderSetting({"a", "b", "fuzzy"}));
  manager = RefreshedManager();
  EXPECT_THAT(Expand(*manager, {proto::INITIAL}, 1),
              ElementsAre(Expansion{3, 26, -2}));
  EXPECT_THAT(Expand(*manager, {proto::FUZZY, proto::INITIAL}, 1),
              ElementsAre(Expansion{4, 26, 0}));
  EXPECT_THAT(Expand(*manager, {proto::INITIAL, proto::FUZZY}, 1),
              ElementsAre(Expansion{3, 26, -2}));
  // A type asked twice applies its expanders twice.
  EXPECT_THAT(Expand(*manager, {proto::INITIAL, proto::INITIAL}, 1),
              ElementsAre(Expansion{3, 26, -2}));
}

TEST_F(TokenExpanderManagerTest, EachPassRewritesTheWholeSet) {
  struct Case {
    const char* name;
    std::vector<Entry> first;
    std::vector<Entry> second;
    TestExpanderOptions second_options;
    std::vector<Expansion> expected;
  };
  const TestExpanderOptions initial = OfType(proto::INITIAL);
  TestExpanderOptions category_zero = initial;
  category_zero.category = 0;
  const std::vector<Case> cases = {
      {"a token the second takes but does not map is gone",
       {{1, {2, 3}, {-1, -2}}},
       {{2, {4}, {-3}}},
       initial,
       {{4, 26, -4}}},
      {"a key made twice keeps the better score, made last",
       {{1, {2, 3}, {-3, -1}}},
       {{2, {4}, {-2}}, {3, {4}, {-1}}},
       initial,
       {{4, 26, -2}}},
      {"a key made twice keeps the better score, made first",
       {{1, {2, 3}, {-1, -3}}},
       {{2, {4}, {-2}}, {3, {4}, {-1}}},
       initial,
       {{4, 26, -3}}},
      // 5 comes first and makes the category-1 token at -5; the token
      // itself, not taken, passes at -1 without raising it.
      {"a token passed through never raises a present key",
       {{1, {5, kCategoryOneBit | 6}, {-5, -1}}},
       {{5, {kCategoryOneBit | 6}, {0}}},
       category_zero,
       {{kCategoryOneBit | 6, 26, -5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EnrollInMemory("first", c.first, initial);
    EnrollInMemory("second", c.second, c.second_options);
    Follow(ExpanderSetting({"first", "second"}));
    const auto manager = RefreshedManager();
    EXPECT_THAT(Expand(*manager, {proto::INITIAL}, 1),
                ElementsAreArray(c.expected));
  }
}

TEST_F(TokenExpanderManagerTest, RefreshRebuildsWhenDataChangesUnderTheSetting) {
  EnrollInMemory("a", {{1, {2}, {-1}}}, OfType(proto::INITIAL));
  Follow(ExpanderSetting({"a"}));
  const auto manager = RefreshedManager();
  ExpanderIteratorPtr before(manager->GetIterator({proto::INITIAL}));

  // Re-enrolled as another type: the same setting text now loads it so.
  EnrollInMemory("a", {{1, {3}, {-2}}}, OfType(proto::FUZZY));
  manager->RefreshData();
  EXPECT_FALSE(manager->IsExpanderSupported(proto::INITIAL));
  EXPECT_THAT(Expand(*manager, {proto::FUZZY}, 1),
              ElementsAre(Expansion{3, 26, -2}));
  // The iterator made before keeps the expander it applies.
  EXPECT_THAT(ExpandToken(before.get(), TestToken(1)),
              ElementsAre(Expansion{2, 26, -1}));

  ASSERT_TRUE(data_manager_.WithdrawData("a"));
  {
    absl::CaptureLogSink capture;
    manager->RefreshData();
    EXPECT_THAT(capture.Messages(),
                Contains("Could not find token expander interface with id a"));
  }
  EXPECT_FALSE(manager->IsExpanderSupported(proto::FUZZY));
  EXPECT_THAT(Expand(*manager, {proto::FUZZY}, 1),
              ElementsAre(Expansion{1, 26, 0}));
  EXPECT_THAT(ExpandToken(before.get(), TestToken(1)),
              ElementsAre(Expansion{2, 26, -1}));
}

TEST_F(TokenExpanderManagerTest, ResetUserIdFollowsTheOtherUsersSetting) {
  EnrollInMemory("a", {{1, {2}, {-1}}}, OfType(proto::INITIAL));
  EnrollInMemory("b", {{1, {3}, {-1}}}, OfType(proto::RECONVERSION));
  Follow(ExpanderSetting({"a"}));
  Follow(ExpanderSetting({"b"}), "other");
  const auto manager = RefreshedManager();
  EXPECT_TRUE(manager->IsExpanderSupported(proto::INITIAL));
  manager->ResetUserId("other");
  EXPECT_FALSE(manager->IsExpanderSupported(proto::INITIAL));
  EXPECT_THAT(Expand(*manager, {proto::RECONVERSION}, 1),
              ElementsAre(Expansion{3, 26, -1}));
  manager->ResetUserId("nobody");
  EXPECT_FALSE(manager->IsExpanderSupported(proto::RECONVERSION));
  EXPECT_THAT(Expand(*manager, {proto::RECONVERSION}, 1),
              ElementsAre(Expansion{1, 26, 0}));
}

}  // namespace
}  // namespace hmm
}  // namespace engine
}  // namespace i18n_input
