#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Shared/Metrics/Flagwell/Classes/experiment_ids.pb.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_configuration.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_experiment_tokens.h"
#include "Shared/Metrics/Flagwell/Classes/fqw_flagwell_flags_snapshot.h"
#include "Shared/Metrics/Tallyhub/Classes/list_params.pb.h"
#include "absl/strings/escaping.h"
#include "gtest/gtest.h"
#include "platform_utilities/kzp_log_recorder_testing.h"

namespace {

using experiments::tidemark::ExperimentIds;
using Tokens = VANTRx_FQWFlagwellExperimentTokens;

FQWFlagTablePtr SampleFlagTable() {
  experiments::proto::StringListParam strings;
  strings.add_element("a");
  strings.add_element("b");
  experiments::proto::Int64ListParam numbers;
  numbers.add_element(-5);
  numbers.add_element(7);
  auto table = std::make_shared<FQWFlagTable>();
  auto add = [&](const std::string& name, absl::optional<FQWFlagValue> value,
                 int64_t type) {
    table->emplace(name, VANTRx_FQWFlagwellConfigurationFlag(name, value, type));
  };
  add("int", FQWFlagValue(int64_t{42}), kFQWFlagValueTypeInteger);
  add("bool", FQWFlagValue(true), kFQWFlagValueTypeBoolean);
  add("double", FQWFlagValue(2.5), kFQWFlagValueTypeDouble);
  add("string", FQWFlagValue(std::string("text")), kFQWFlagValueTypeString);
  add("strings", FQWFlagValue(FQWFlagBytes{strings.SerializeAsString()}),
      kFQWFlagValueTypeBytes);
  add("numbers", FQWFlagValue(FQWFlagBytes{numbers.SerializeAsString()}),
      kFQWFlagValueTypeBytes);
  add("garbage", FQWFlagValue(FQWFlagBytes{"\xff\xff"}), kFQWFlagValueTypeBytes);
  add("empty", absl::nullopt, kFQWFlagValueTypeString);
  return table;
}

TEST(FlagsSnapshotTest, TypedReads) {
  auto snapshot = VANTRx_FQWFlagwellFlagsSnapshot::initWithPackageName(
      "p", "token", "user", nullptr, 3, SampleFlagTable());
  ScopedKZPLogRecorder recorder;

  EXPECT_EQ(snapshot->numberForFlagName("bool", FQWFlagNumber(int64_t{0})),
            FQWFlagNumber(true));
  EXPECT_EQ(snapshot->numberForFlagName("int", absl::nullopt),
            FQWFlagNumber(int64_t{42}));
  EXPECT_EQ(snapshot->numberForFlagName("double", absl::nullopt),
            FQWFlagNumber(2.5));
  EXPECT_TRUE(recorder.texts().empty());
  EXPECT_EQ(snapshot->numberForFlagName("string", FQWFlagNumber(int64_t{9})),
            FQWFlagNumber(int64_t{9}));
  EXPECT_EQ(recorder.texts(),
            std::vector<std::string>{"Flag string is not a number!"});

  EXPECT_EQ(snapshot->stringForFlagName("string", absl::nullopt), "text");
  EXPECT_EQ(snapshot->stringForFlagName("int", std::string("d")), "d");
  EXPECT_EQ(snapshot->dataForFlagName("bool", std::string("d")), "d");
  EXPECT_EQ(snapshot->valueForFlagName("empty", FQWFlagValue(int64_t{1})),
            absl::nullopt);
  EXPECT_EQ(snapshot->valueForFlagName("missing", FQWFlagValue(int64_t{1})),
            FQWFlagValue(int64_t{1}));

  EXPECT_EQ(snapshot->stringArrayForFlagName("strings", absl::nullopt),
            (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(snapshot->numberArrayForFlagName("numbers", absl::nullopt),
            (std::vector<int64_t>{-5, 7}));
  std::vector<std::string> fallback{"x"};
  EXPECT_EQ(snapshot->stringArrayForFlagName("garbage", fallback), fallback);
  size_t logged = recorder.texts().size();
  EXPECT_EQ(snapshot->stringArrayForFlagName("missing", fallback), fallback);
  EXPECT_EQ(recorder.texts().size(), logged);
  EXPECT_EQ(recorder.texts().back(), "Flag bool is not of type bytes!");
}

TEST(FlagsSnapshotTest, EqualityAndHashFollowEveryField) {
  auto tokens = Tokens::initWithUser(std::string("u"), FQWTokenList{"t"}, {});
  auto make = [&](int64_t version, FQWFlagTablePtr flags) {
    return VANTRx_FQWFlagwellFlagsSnapshot::initWithPackageName(
        "p", "s", "u", tokens, version, std::move(flags));
  };
  auto a = make(1, SampleFlagTable());
  auto b = make(1, SampleFlagTable());
  EXPECT_TRUE(a->isEqual(*b));
  EXPECT_EQ(a->hash(), b->hash());
  EXPECT_FALSE(a->isEqual(*make(2, SampleFlagTable())));
  auto changed = std::make_shared<FQWFlagTable>(*SampleFlagTable());
  changed->erase("int");
  changed->emplace("int", VANTRx_FQWFlagwellConfigurationFlag(
                              "int", FQWFlagValue(int64_t{43}),
                              kFQWFlagValueTypeInteger));
  EXPECT_FALSE(a->isEqual(*make(1, changed)));
  EXPECT_FALSE(a->isEqual(*make(1, nullptr)));
  EXPECT_NE(a->description().find("packageName: p"), std::string::npos);
}

TEST(FlagConfigurationTest, EmptyTableIsNoTable) {
  auto with_empty = VANTRx_FQWFlagwellConfiguration::initWithAllFlagsDictionary(
      std::make_shared<FQWFlagTable>(), std::string("s"), std::string(""),
      nullptr, 4);
  auto with_none = VANTRx_FQWFlagwellConfiguration::initWithAllFlagsDictionary(
      nullptr, std::string("s"), std::string(""), nullptr, 4);
  EXPECT_EQ(with_empty->flags(), nullptr);
  EXPECT_TRUE(with_empty->isEqual(*with_none));
  EXPECT_EQ(with_empty->hash(), with_none->hash());
  auto other_token = VANTRx_FQWFlagwellConfiguration::initWithAllFlagsDictionary(
      nullptr, absl::nullopt, std::string(""), nullptr, 4);
  EXPECT_FALSE(with_empty->isEqual(*other_token));
  EXPECT_EQ(with_empty->description().rfind("Configuration:", 0), 0u);
}

TEST(ExperimentTokensTest, EqualityIgnoresOrderAndRepetition) {
  auto a = Tokens::initWithUser(std::string("u"), FQWTokenList{"x", "y"},
                                FQWCrossTokens{{1, {"c", "d"}}});
  auto b = Tokens::initWithUser(std::string("u"), FQWTokenList{"y", "x", "x"},
                                FQWCrossTokens{{1, {"d", "c"}}});
  EXPECT_TRUE(a->isEqual(*b));
  EXPECT_EQ(a->hash(), b->hash());
  auto other_user =
      Tokens::initWithUser(std::string("v"), FQWTokenList{"x", "y"},
                           FQWCrossTokens{{1, {"c", "d"}}});
  EXPECT_FALSE(a->isEqual(*other_user));
  auto other_kind = Tokens::initWithUser(std::string("u"), FQWTokenList{"x", "y"},
                                         FQWCrossTokens{{2, {"c", "d"}}});
  EXPECT_FALSE(a->isEqual(*other_kind));
  // Absent lists count as empty.
  EXPECT_TRUE(Tokens::initWithUser(absl::nullopt, absl::nullopt, absl::nullopt)
                  ->isEqual(*Tokens::initWithUser(absl::nullopt, FQWTokenList{},
                                                  FQWCrossTokens{})));
}

TEST(ExperimentTokensTest, EmptyClearBlobEqualsNoExternalIds) {
  ExperimentIds empty_clear;
  empty_clear.set_clear_blob("");
  ExperimentIds clear;
  clear.set_clear_blob("c");
  EXPECT_TRUE(VANTRx_FQWFlagwellExternalExperimentIDsEqual(&empty_clear, nullptr));
  EXPECT_TRUE(VANTRx_FQWFlagwellExternalExperimentIDsEqual(nullptr, nullptr));
  EXPECT_FALSE(VANTRx_FQWFlagwellExternalExperimentIDsEqual(&clear, nullptr));
  EXPECT_TRUE(VANTRx_FQWFlagwellExternalExperimentIDsEqual(&clear, &clear));
  auto with = Tokens::initWithUser(std::string("u"), absl::nullopt,
                                   absl::nullopt, &empty_clear);
  auto without = Tokens::initWithUser(std::string("u"), absl::nullopt,
                                      absl::nullopt);
  EXPECT_TRUE(with->isEqual(*without));
  // The getter answers a copy.
  EXPECT_NE(with->externalExperimentIDs().get(), with->externalExperimentIDsView());
}

TEST(ExperimentTokensTest, ExperimentIdsOfAnEvent) {
  EXPECT_EQ(Tokens::experimentIDsWithTokensArray({}, "u"), nullptr);
  EXPECT_EQ(Tokens::experimentIDsWithTokensArray(
                {Tokens::initWithUser(std::string("u"), FQWTokenList{},
                                      FQWCrossTokens{})},
                "u"),
            nullptr);
  EXPECT_EQ(Tokens::experimentIDsStringWithTokensArray({}, "u"), absl::nullopt);

  ExperimentIds external;
  external.set_clear_blob("C1");
  FQWCrossTokens cross{{0, {"k0"}}, {1, {"k1"}}, {2, {"k2"}}, {3, {"k3"}}};
  auto mine = Tokens::initWithUser(std::string("u"), FQWTokenList{"own"}, cross,
                                   &external);
  auto theirs = Tokens::initWithUser(std::string("v"), FQWTokenList{"other"},
                                     cross);
  std::unique_ptr<ExperimentIds> ids =
      Tokens::experimentIDsWithTokensArray({mine, theirs}, "u");
  ASSERT_NE(ids, nullptr);
  EXPECT_FALSE(ids->users_match());
  EXPECT_EQ(ids->clear_blob(), "C1");
  std::vector<std::string> blobs(ids->encrypted_blob().begin(),
                                 ids->encrypted_blob().end());
  EXPECT_EQ(blobs, (std::vector<std::string>{"own", "k0", "k1", "k2", "k3",
                                             "other", "k1", "k2", "k3"}));

  ids = Tokens::experimentIDsWithTokensArray({mine}, "u");
  EXPECT_TRUE(ids->users_match());
  absl::optional<std::string> text =
      Tokens::experimentIDsStringWithTokensArray({mine}, "u");
  ASSERT_TRUE(text.has_value());
  std::string bytes;
  ASSERT_TRUE(absl::Base64Unescape(*text, &bytes));
  ExperimentIds parsed;
  ASSERT_TRUE(parsed.ParseFromString(bytes));
  EXPECT_EQ(parsed.encrypted_blob_size(), 5);
}

}  // namespace
