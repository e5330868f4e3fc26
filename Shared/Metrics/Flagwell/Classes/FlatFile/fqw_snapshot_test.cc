#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_snapshot.h"

#include <string>

#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_flat_file_testing.h"
#include "Shared/Metrics/Flagwell/Classes/FlatFile/fqw_url.h"
#include "Shared/Metrics/Flagwell/Classes/flag_store_records.pb.h"
#include "Shared/Metrics/Flagwell/Classes/tidemark.pb.h"

namespace {

using experiments::flagwell::ios::ConfigurationSnapshot;
using experiments::tidemark::Param;
using FQWSnapshotTest = FQWFlatFileTest;

Param IntParam(const std::string& name, int64_t value) {
  Param param;
  param.set_name(name);
  param.set_value_type(Param::INT_VALUE);
  param.set_int_value(value);
  return param;
}

ConfigurationSnapshot SnapshotWithParams() {
  ConfigurationSnapshot snapshot;
  snapshot.set_snapshot_token("st");
  snapshot.set_obfuscated_vessa_id("123");
  snapshot.set_server_configuration_version(9);
  auto* response = snapshot.mutable_tidemark_response();
  response->set_experiment_token("et");
  response->set_server_trigger_token("trigger");
  auto* first = response->add_param_partition();
  *first->add_param() = IntParam("a", 1);
  *first->add_param() = IntParam("b", 2);
  Param text;
  text.set_name("c");
  text.set_value_type(Param::STRING_VALUE);
  text.set_string_value("t");
  *response->add_param_partition()->add_param() = text;
  return snapshot;
}

TEST_F(FQWSnapshotTest, UncommittedReads) {
  platform::ErrorPtr error;
  EXPECT_EQ(VANTRx_FQWSnapshot::uncommittedSnapshotForPackage("p", "1", &error),
            nullptr);
  EXPECT_EQ(error->code(), -2);

  ASSERT_TRUE(VANTRx_FQWURL::writeDataSharedDirectory("", "registration", "p",
                                                      nullptr));
  auto empty = VANTRx_FQWSnapshot::uncommittedSnapshotForPackage("p", "1", nullptr);
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->obfuscated_vessa_id(), "1");
  EXPECT_FALSE(empty->has_snapshot_token());

  WriteFlatFile(shared_ + "/uncommitted/1/p.pb",
                SnapshotWithParams().SerializeAsString());
  auto read = VANTRx_FQWSnapshot::uncommittedSnapshotForPackage("p", "1", nullptr);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->snapshot_token(), "st");

  WriteFlatFile(shared_ + "/uncommitted/1/p.pb", "\xff\xff\xff\xff");
  error = nullptr;
  EXPECT_EQ(VANTRx_FQWSnapshot::uncommittedSnapshotForPackage("p", "1", &error),
            nullptr);
  EXPECT_NE(error, nullptr);
}

TEST_F(FQWSnapshotTest, CommittedReadsPreferTheLocalCopy) {
  platform::ErrorPtr error;
  EXPECT_EQ(VANTRx_FQWSnapshot::committedSnapshotForPackage("p#@app", "123",
                                                            &error),
            nullptr);
  EXPECT_EQ(error->code(), -3);

  ConfigurationSnapshot shared;
  shared.set_snapshot_token("shared");
  WriteFlatFile(shared_ + "/committed/p#@app-123.pb", shared.SerializeAsString());
  auto read = VANTRx_FQWSnapshot::committedSnapshotForPackage("p#@app", "123",
                                                              nullptr);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->snapshot_token(), "shared");

  ConfigurationSnapshot local;
  local.set_snapshot_token("local");
  WriteFlatFile(local_ + "/committed/p#@app-123.pb", local.SerializeAsString());
  read = VANTRx_FQWSnapshot::committedSnapshotForPackage("p#@app", "123", nullptr);
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->snapshot_token(), "local");
}

TEST(FQWSnapshotConversionTest, OverridesWinAndUnknownRemoves) {
  ConfigurationSnapshot snapshot = SnapshotWithParams();
  (*snapshot.mutable_flag_overrides())["b"] = IntParam("ignored", 20);
  Param unknown;
  unknown.set_name("a");
  (*snapshot.mutable_flag_overrides())["a"] = unknown;
  auto configuration = VANTRx_FQWSnapshot::snapshotToConfiguration(snapshot);
  ASSERT_NE(configuration->flags(), nullptr);
  const FQWFlagTable& flags = *configuration->flags();
  EXPECT_EQ(flags.count("a"), 0u);
  EXPECT_EQ(flags.at("b").value(), FQWFlagValue(int64_t{20}));
  EXPECT_EQ(flags.at("b").name(), "ignored");
  EXPECT_EQ(flags.at("c").valueType(), kFQWFlagValueTypeString);
  EXPECT_EQ(configuration->serverToken(), "trigger");
  EXPECT_EQ(configuration->userID(), "123");
  EXPECT_EQ(configuration->configurationVersion(), 9);
  EXPECT_EQ(configuration->tokens()->tokens(), FQWTokenList{"et"});

  snapshot.clear_snapshot_token();
  auto empty = VANTRx_FQWSnapshot::snapshotToConfiguration(snapshot);
  EXPECT_TRUE(empty->isEqual(*VANTRx_FQWSnapshot::emptyConfiguration("123")));
  EXPECT_EQ(empty->flags(), nullptr);
  EXPECT_EQ(empty->configurationVersion(), 0);
  EXPECT_EQ(empty->tokens()->tokens(), FQWTokenList{});
}

TEST(FQWSnapshotConversionTest, ParamKinds) {
  Param param;
  param.set_name("n");
  param.set_value_type(Param::BOOL_VALUE);
  param.set_bool_value(true);
  auto flag = VANTRx_FQWSnapshot::paramToFlag(param);
  ASSERT_TRUE(flag.has_value());
  EXPECT_EQ(flag->value(), FQWFlagValue(true));
  param.set_value_type(Param::EXTENSION_VALUE);
  param.mutable_extension_value()->set_serialized_value("bytes");
  EXPECT_EQ(VANTRx_FQWSnapshot::paramToFlag(param)->value(),
            FQWFlagValue(FQWFlagBytes{"bytes"}));
  param.set_value_type(Param::FLOAT64_VALUE);
  param.set_float64_value(0.5);
  EXPECT_EQ(VANTRx_FQWSnapshot::paramToFlag(param)->valueType(),
            kFQWFlagValueTypeDouble);
  param.set_value_type(Param::UNKNOWN);
  EXPECT_FALSE(VANTRx_FQWSnapshot::paramToFlag(param).has_value());
}

TEST(FQWSnapshotConversionTest, FlagsHash) {
  ConfigurationSnapshot none;
  EXPECT_EQ(VANTRx_FQWSnapshot::calculateFlagsHashForSnapshot(none), 0);
  EXPECT_TRUE(VANTRx_FQWSnapshot::isValidFlagsHashInSnapshot(none));

  ConfigurationSnapshot snapshot = SnapshotWithParams();
  int64_t hash = VANTRx_FQWSnapshot::calculateFlagsHashForSnapshot(snapshot);
  EXPECT_NE(hash, 0);
  EXPECT_TRUE(VANTRx_FQWSnapshot::isValidFlagsHashInSnapshot(snapshot));
  snapshot.set_flags_hash(hash);
  EXPECT_TRUE(VANTRx_FQWSnapshot::isValidFlagsHashInSnapshot(snapshot));
  snapshot.set_flags_hash(hash + 1);
  EXPECT_FALSE(VANTRx_FQWSnapshot::isValidFlagsHashInSnapshot(snapshot));

  // Reordered params and partitions hash alike; overrides do not count.
  ConfigurationSnapshot reordered;
  auto* response = reordered.mutable_tidemark_response();
  Param text;
  text.set_name("c");
  text.set_value_type(Param::STRING_VALUE);
  text.set_string_value("t");
  *response->add_param_partition()->add_param() = text;
  auto* second = response->add_param_partition();
  *second->add_param() = IntParam("b", 2);
  *second->add_param() = IntParam("a", 1);
  (*reordered.mutable_flag_overrides())["z"] = IntParam("z", 5);
  EXPECT_EQ(VANTRx_FQWSnapshot::calculateFlagsHashForSnapshot(reordered), hash);

  second->mutable_param(0)->set_int_value(3);
  EXPECT_NE(VANTRx_FQWSnapshot::calculateFlagsHashForSnapshot(reordered), hash);
}

}  // namespace
