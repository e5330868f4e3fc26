#include "nlp/kelp/components/common/mobile/task_context.h"

#include <string>

#include "gtest/gtest.h"
#include "nlp/kelp/components/common/mobile/task_spec.pb.h"

namespace nlp_kelp::mobile {
namespace {

std::string Bytes(std::initializer_list<unsigned char> bytes) {
  return std::string(bytes.begin(), bytes.end());
}

TEST(TaskContextTest, IntegerGetterFallsBackToDefault) {
  const struct {
    const char* value;  // Null: parameter absent.
    int expected;
  } cases[] = {
      {"0x10", 16}, {"010", 8}, {" 12 ", 12},         {"-3", -3},
      {"12abc", 7}, {"4294967296", 7}, {"", 7}, {nullptr, 7},
  };
  for (const auto& c : cases) {
    TaskContext context;
    if (c.value != nullptr) context.SetParameter("n", c.value);
    EXPECT_EQ(context.Get("n", 7), c.expected)
        << (c.value == nullptr ? "absent" : c.value);
  }
}

TEST(TaskContextTest, BooleanGetterIsTrueOnlyForExactlyTrue) {
  const struct {
    const char* value;
    bool default_value;
    bool expected;
  } cases[] = {
      {"", true, true},       {"true", true, true},   {"True", true, false},
      {"1", true, false},     {"false", false, false}, {"yes", false, false},
      {"true", false, true},  {nullptr, true, true},  {nullptr, false, false},
  };
  for (const auto& c : cases) {
    TaskContext context;
    if (c.value != nullptr) context.SetParameter("b", c.value);
    EXPECT_EQ(context.Get("b", c.default_value), c.expected)
        << (c.value == nullptr ? "absent" : c.value) << " default "
        << c.default_value;
  }
}

TEST(TaskContextTest, TextAndFloatParametersAndInputs) {
  TaskContext context;
  context.SetParameter("f", "0.25");
  context.SetParameter("bad", "x");
  context.SetParameter("empty", "");
  EXPECT_EQ(context.Get("f", 1.0f), 0.25f);
  EXPECT_EQ(context.Get("bad", 1.0f), 1.0f);
  EXPECT_EQ(context.Get("missing", 1.0f), 1.0f);
  EXPECT_EQ(context.Get("f", "d"), "0.25");
  EXPECT_EQ(context.Get("empty", "d"), "");
  EXPECT_EQ(context.Get("missing", "d"), "d");

  EXPECT_EQ(context.GetInputPath("network"), "");
  context.SetInputPath("network", "a");
  context.SetInputPath("network", "b");
  EXPECT_EQ(context.GetInputPath("network"), "b");

  // A copy holds maps of its own.
  TaskContext copy = context;
  copy.SetParameter("f", "2");
  copy.SetInputPath("network", "c");
  EXPECT_EQ(context.Get("f", 0.0f), 0.25f);
  EXPECT_EQ(context.GetInputPath("network"), "b");
  EXPECT_EQ(copy.Get("f", 0), 2);
}

TEST(TaskSpecTest, GroupsAndMessagesOnTheWire) {
  TaskSpec spec;
  TaskSpec::Parameter* parameter = spec.add_parameter();
  parameter->set_name("a");
  parameter->set_value("b");
  TaskInput* input = spec.add_input();
  input->set_name("n");
  input->add_part()->set_file_name("f");
  EXPECT_EQ(spec.SerializeAsString(),
            Bytes({0x1B, 0x22, 0x01, 'a', 0x2A, 0x01, 'b', 0x1C,  //
                   0x32, 0x08, 0x0A, 0x01, 'n', 0x33, 0x3A, 0x01, 'f', 0x34}));
  EXPECT_EQ(spec.GetTypeName(), "nlp_kelp.mobile.TaskSpec");
  EXPECT_EQ(TaskSpec::Parameter().GetTypeName(),
            "nlp_kelp.mobile.TaskSpec.Parameter");
  EXPECT_EQ(TaskInput::Part().GetTypeName(), "nlp_kelp.mobile.TaskInput.Part");
}

TEST(TaskSpecTest, ParameterOrInputWithoutNameFailsToParse) {
  TaskSpec spec;
  spec.add_parameter()->set_value("v");
  TaskSpec parsed;
  EXPECT_FALSE(parsed.ParseFromString(spec.SerializePartialAsString()));

  spec.Clear();
  spec.add_input()->add_opaque_strings_3("x");
  EXPECT_FALSE(parsed.ParseFromString(spec.SerializePartialAsString()));
}

TEST(TaskSpecTest, UnknownFieldsAreWrittenBackAfterKnownOnes) {
  // Field 9 (varint 1) before a parameter; inside the input, field 5 before
  // the name, and an unknown field inside the part group.
  const std::string wire =
      Bytes({0x48, 0x01, 0x1B, 0x22, 0x01, 'a', 0x1C, 0x32, 0x0B, 0x28, 0x02,
             0x0A, 0x01, 'n', 0x33, 0x50, 0x03, 0x42, 0x00, 0x34});
  TaskSpec spec;
  ASSERT_TRUE(spec.ParseFromString(wire));
  EXPECT_EQ(spec.parameter(0).value(), "");
  ASSERT_EQ(spec.input(0).part_size(), 1);
  EXPECT_TRUE(spec.input(0).part(0).has_opaque_string_8());
  EXPECT_EQ(spec.SerializeAsString(),
            Bytes({0x1B, 0x22, 0x01, 'a', 0x1C, 0x32, 0x0B, 0x0A, 0x01, 'n',
                   0x33, 0x42, 0x00, 0x50, 0x03, 0x34, 0x28, 0x02, 0x48,
                   0x01}));

  spec.Clear();
  EXPECT_EQ(spec.SerializeAsString(), "");
}

}  // namespace
}  // namespace nlp_kelp::mobile
