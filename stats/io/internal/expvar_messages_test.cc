#include <string>

#include "gtest/gtest.h"
#include "stats/io/internal/exportedvariables.pb.h"
#include "stats/io/internal/expvar.pb.h"

namespace {

TEST(ExpvarMessagesTest, RequiredFields) {
  expvar::VariableProto variable;
  EXPECT_FALSE(variable.IsInitialized());
  variable.set_name("v");
  EXPECT_TRUE(variable.IsInitialized());
  variable.mutable_value_map();  // a map needs its key name
  EXPECT_FALSE(variable.IsInitialized());
  variable.mutable_value_map()->set_key_name("k");
  EXPECT_TRUE(variable.IsInitialized());
  variable.mutable_value_map()->add_pairs();  // a pair needs its key
  EXPECT_FALSE(variable.IsInitialized());

  EV_KeyValuePair pair;
  pair.set_key("k");
  EXPECT_FALSE(pair.IsInitialized());
  pair.set_value("");
  EXPECT_TRUE(pair.IsInitialized());
  EV_KeyValueList list;
  list.add_pair()->set_key("k");
  EXPECT_FALSE(list.IsInitialized());
}

TEST(ExpvarMessagesTest, TypeNames) {
  EXPECT_EQ(EV_KeyValuePair().GetTypeName(), "EV_KeyValuePair");
  EXPECT_EQ(EV_KeyValueList().GetTypeName(), "EV_KeyValueList");
  EXPECT_EQ(expvar::MapProto_Pairs().GetTypeName(), "expvar.MapProto.Pairs");
  EXPECT_EQ(expvar::MapProto().GetTypeName(), "expvar.MapProto");
  EXPECT_EQ(expvar::VariableProto().GetTypeName(), "expvar.VariableProto");
  EXPECT_EQ(expvar::ListProto().GetTypeName(), "expvar.ListProto");
}

TEST(ExpvarMessagesTest, MapPairsTravelAsAGroup) {
  expvar::MapProto map;
  map.set_key_name("k");
  expvar::MapProto::Pairs* pair = map.add_pairs();
  pair->set_key("a");
  pair->set_value_int64(1);
  const std::string wire = map.SerializeAsString();
  EXPECT_EQ(wire, std::string("\x0a\x01k\x13\x1a\x01" "a\x20\x01\x14", 10));

  expvar::MapProto parsed;
  ASSERT_TRUE(parsed.ParseFromString(wire));
  EXPECT_EQ(parsed.SerializeAsString(), wire);
  ASSERT_EQ(parsed.pairs_size(), 1);
  EXPECT_EQ(parsed.pairs(0).key(), "a");
  EXPECT_EQ(parsed.pairs(0).value_int64(), 1);
}

TEST(ExpvarMessagesTest, UndeclaredGroupIsKeptAndWrittenBack) {
  // key_name "k", then a group under field 7 holding field 3 "a".
  const std::string wire("\x0a\x01k\x3b\x1a\x01" "a\x3c", 8);
  expvar::MapProto map;
  ASSERT_TRUE(map.ParseFromString(wire));
  EXPECT_EQ(map.pairs_size(), 0);
  EXPECT_EQ(map.SerializeAsString(), wire);
}

TEST(ExpvarMessagesTest, TruncatedListFailsToParse) {
  expvar::ListProto list;
  expvar::VariableProto* variable = list.add_variable();
  variable->set_name("requests");
  variable->set_docstring("doc");
  expvar::MapProto* map = list.add_variable()->mutable_value_map();
  list.mutable_variable(1)->set_name("m");
  map->set_key_name("k");
  map->add_pairs()->set_key("a");
  const std::string wire = list.SerializeAsString();
  // Every cut inside a variable leaves a length or a group unfinished.
  for (size_t cut = 1; cut < wire.size(); ++cut) {
    expvar::ListProto parsed;
    const bool at_boundary = cut == 2 + variable->ByteSizeLong();
    if (at_boundary) continue;
    EXPECT_FALSE(parsed.ParseFromString(wire.substr(0, cut))) << cut;
  }
  expvar::ListProto parsed;
  ASSERT_TRUE(parsed.ParseFromString(wire));
  EXPECT_EQ(parsed.SerializeAsString(), wire);
}

}  // namespace
