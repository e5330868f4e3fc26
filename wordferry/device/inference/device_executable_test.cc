#include "wordferry/device/inference/device_executable.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "strings/ostringstream.h"
#include "util/task/status_matchers.h"
#include "wordferry/device/inference/pipeline_def_generated.h"
#include "wordferry/device/inference/pipeline_writer.h"
#include "wordferry/device/inference/test_driver.h"

namespace wordferry {
namespace device {
namespace inference {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Pair;
using ::util::testing::IsOkAndHolds;
using ::util::testing::StatusIs;
using testing::EdgeSpec;
using testing::ExecutableSpec;
using testing::PipelineSpec;
using testing::TestDriver;
using testing::VariantSpec;

constexpr uint8_t kFloat32Type = 8;

EdgeSpec Edge(std::string name, std::vector<int32_t> shape,
              absl::optional<int32_t> axis = absl::nullopt) {
  EdgeSpec edge;
  edge.name = std::move(name);
  edge.attr = testing::TensorAttrSpec{kFloat32Type, std::move(shape), {}};
  edge.dispatch_stride_axis = axis;
  edge.graph_node_name = edge.name + "_node";
  return edge;
}

ExecutableSpec Executable(std::string name, std::vector<VariantSpec> variants,
                          std::string device_type = "test") {
  ExecutableSpec executable;
  executable.name = std::move(name);
  executable.target = testing::TargetSpec{std::move(device_type), "cpu", 0};
  executable.variants = std::move(variants);
  return executable;
}

// Inputs a, b; outputs c, d; state b -> d; a and c split along axis 0.
VariantSpec StatefulVariant(absl::optional<int32_t> stride = absl::nullopt) {
  VariantSpec variant;
  variant.dispatch_stride = stride;
  variant.inputs = {Edge("a", {4, 2}, 0), Edge("b", {2})};
  variant.outputs = {Edge("c", {4, 2}, 0), Edge("d", {2}, -1)};
  variant.state_edges = {{"b", "d"}};
  return variant;
}

VariantSpec PlainVariant(int32_t stride) {
  VariantSpec variant;
  variant.dispatch_stride = stride;
  variant.inputs = {Edge("x", {stride, 3}, 0)};
  variant.outputs = {Edge("y", {stride, 3}, 0)};
  return variant;
}

class DeviceExecutableTest : public ::testing::Test {
 protected:
  absl::StatusOr<std::shared_ptr<DeviceExecutableSet>> Load(
      std::vector<ExecutableSpec> executables) {
    PipelineSpec pipeline;
    pipeline.name = "pipeline";
    pipeline.executables = std::move(executables);
    return testing::LoadExecutableSet(&driver_, pipeline);
  }

  TestDriver driver_;
};

TEST_F(DeviceExecutableTest, ClassifiesEdges) {
  ASSERT_OK_AND_ASSIGN(auto set,
                       Load({Executable("step", {StatefulVariant()})}));
  EXPECT_EQ(set->name(), "step");
  ASSERT_EQ(set->inputs().size(), 2u);
  ASSERT_EQ(set->outputs().size(), 2u);
  EXPECT_EQ(set->inputs()[1].name(), "b");
  EXPECT_EQ(set->outputs()[0].graph_node_name(), "c_node");
  EXPECT_EQ(set->inputs()[0].attr.DebugStringShort(), "float32 [4,2]");

  const ExecutableEdgeMap& map = set->edge_map();
  EXPECT_THAT(map.general_inputs, ElementsAre());
  EXPECT_THAT(map.input_dispatch_stride_axes, ElementsAre(Pair(0, 0)));
  EXPECT_THAT(map.state_inputs, ElementsAre(1));
  EXPECT_THAT(map.general_outputs, ElementsAre());
  EXPECT_THAT(map.output_dispatch_stride_axes, ElementsAre(Pair(0, 0)));
  EXPECT_THAT(map.state_outputs, ElementsAre(1));
  EXPECT_EQ(map.GetOutputDispatchStrideAxis(0), 0);
  EXPECT_EQ(map.GetOutputDispatchStrideAxis(1), std::nullopt);

  ASSERT_EQ(set->state_edges().size(), 1u);
  const ExecutableStateEdge& state = set->state_edges()[0];
  EXPECT_EQ(state.input, 1);
  EXPECT_EQ(state.output, 1);
  EXPECT_EQ(state.input_edge, &set->inputs()[1]);
  EXPECT_EQ(state.output_edge, &set->outputs()[1]);

  // A stride that was not written counts as 1.
  EXPECT_EQ(set->supported_dispatch_strides().size(), 2u);
  EXPECT_TRUE(set->supported_dispatch_strides().Get(1));

  const DeviceExecutable& executable = *set->executables()[0];
  EXPECT_EQ(executable.driver(), &driver_);
  EXPECT_EQ(executable.target().ToString(), "test:cpu:float");
  ASSERT_EQ(executable.variants().size(), 1u);
  EXPECT_EQ(executable.variants()[0].input_attrs.size(), 2u);
  EXPECT_EQ(executable.variants()[0].output_attrs[1].DebugStringShort(),
            "float32 [2]");
}

TEST_F(DeviceExecutableTest, EdgesWithoutAxisOrStateAreGeneral) {
  VariantSpec variant;
  variant.inputs = {Edge("p", {1}), Edge("q", {1}, 0), Edge("r", {1})};
  variant.outputs = {Edge("s", {1}, -1)};
  ASSERT_OK_AND_ASSIGN(auto set, Load({Executable("e", {variant})}));
  EXPECT_THAT(set->edge_map().general_inputs, ElementsAre(0, 2));
  EXPECT_THAT(set->edge_map().input_dispatch_stride_axes,
              ElementsAre(Pair(1, 0)));
  EXPECT_THAT(set->edge_map().general_outputs, ElementsAre(0));
  EXPECT_THAT(set->edge_map().output_dispatch_stride_axes, ElementsAre());
}

TEST_F(DeviceExecutableTest, SupportedStridesAreCommonToAllExecutables) {
  ASSERT_OK_AND_ASSIGN(
      auto set,
      Load({Executable("e1", {PlainVariant(1), PlainVariant(2),
                              PlainVariant(4)}),
            Executable("e2", {PlainVariant(1), PlainVariant(4)})}));
  const auto& strides = set->supported_dispatch_strides();
  EXPECT_EQ(strides.size(), 5u);
  EXPECT_EQ(strides.ToString(), "01001");
  size_t largest = 3;
  ASSERT_TRUE(strides.FindPreviousSetBit(&largest));
  EXPECT_EQ(largest, 1u);
}

TEST_F(DeviceExecutableTest, FindsExecutables) {
  ASSERT_OK_AND_ASSIGN(auto set,
                       Load({Executable("e", {PlainVariant(1)})}));
  DeviceExecutable* first = set->executables()[0].get();
  EXPECT_THAT(set->Find(DevicePlacement::FromString("other:3")),
              IsOkAndHolds(first));
  EXPECT_THAT(set->Find(&driver_), IsOkAndHolds(first));
  TestDriver other;
  EXPECT_THAT(set->Find(&other),
              StatusIs(absl::StatusCode::kNotFound,
                       "Unable to find a registered executable for the given "
                       "device in set e"));
}

TEST_F(DeviceExecutableTest, StateEdgesMustNameEdges) {
  VariantSpec bad_input = StatefulVariant();
  bad_input.state_edges = {{"x", "d"}};
  EXPECT_THAT(Load({Executable("step", {bad_input})}),
              StatusIs(absl::StatusCode::kNotFound,
                       "State edge input 'x' not found on pipeline step"));
  VariantSpec bad_output = StatefulVariant();
  bad_output.state_edges = {{"b", "y"}};
  EXPECT_THAT(Load({Executable("step", {bad_output})}),
              StatusIs(absl::StatusCode::kNotFound,
                       "State edge output 'y' not found on pipeline step"));
}

TEST_F(DeviceExecutableTest, CreateNeedsAnExecutableWithAVariant) {
  EXPECT_THAT(DeviceExecutableSet::Create({}),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "One or more executables required"));
  EXPECT_THAT(Load({Executable("empty", {})}),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       HasSubstr("empty")));
}

TEST_F(DeviceExecutableTest, SerializesDebugJson) {
  ASSERT_OK_AND_ASSIGN(auto stateful,
                       Load({Executable("step", {StatefulVariant(2)})}));
  std::string json;
  VANTRx_strings::OStringStream out(&json);
  stateful->SerializeDebugJson(&out);
  EXPECT_EQ(json,
            "{\"name\": \"step\", \"inputs\": ["
            "{\"name\": \"a\", \"graphNodeName\": \"a_node\", \"attr\": "
            "{\"dataType\": \"float32\", \"shape\": [4,2]}}, "
            "{\"name\": \"b\", \"graphNodeName\": \"b_node\", \"attr\": "
            "{\"dataType\": \"float32\", \"shape\": [2]}}], \"outputs\": ["
            "{\"name\": \"c\", \"graphNodeName\": \"c_node\", \"attr\": "
            "{\"dataType\": \"float32\", \"shape\": [4,2]}}, "
            "{\"name\": \"d\", \"graphNodeName\": \"d_node\", \"attr\": "
            "{\"dataType\": \"float32\", \"shape\": [2]}}], "
            "\"state_edges\": [{\"input\": 1, \"output\": 1}], "
            "\"executables\": [{\"target\": \"test:cpu:float\"}]}");

  ASSERT_OK_AND_ASSIGN(auto plain, Load({Executable("e", {PlainVariant(1)}),
                                         Executable("f", {PlainVariant(1)})}));
  json.clear();
  plain->SerializeDebugJson(&out);
  EXPECT_THAT(json, ::testing::Not(HasSubstr("state_edges")));
  EXPECT_THAT(json, HasSubstr("\"executables\": [{\"target\": "
                              "\"test:cpu:float\"}, {\"target\": "
                              "\"test:cpu:float\"}]}"));
}

TEST_F(DeviceExecutableTest, ValidationRefusesWhatCannotBeBuilt) {
  struct Case {
    const char* label;
    ExecutableSpec executable;
    const char* message_part;
  };
  VariantSpec stride0 = PlainVariant(1);
  stride0.dispatch_stride = 0;
  VariantSpec huge = PlainVariant(1);
  huge.dispatch_stride = 100000;
  VariantSpec no_attr = PlainVariant(1);
  no_attr.outputs[0].attr.reset();
  VariantSpec rank7 = PlainVariant(1);
  rank7.inputs[0] = Edge("x", {1, 1, 1, 1, 1, 1, 1});
  VariantSpec axis_past_rank = PlainVariant(1);
  axis_past_rank.inputs[0] = Edge("x", {2, 3}, 2);
  VariantSpec axis_negative = PlainVariant(1);
  axis_negative.outputs[0] = Edge("y", {2}, -2);
  // 2^80 floats: the byte size wraps in 64 bits.
  VariantSpec too_large = PlainVariant(1);
  too_large.outputs[0] = Edge("y", {1 << 20, 1 << 20, 1 << 20, 1 << 20});
  VariantSpec bad_type = PlainVariant(1);
  bad_type.inputs[0].attr->data_type = 2;
  ExecutableSpec no_target = Executable("n", {PlainVariant(1)});
  no_target.target.reset();
  const Case cases[] = {
      {"stride 0", Executable("s0", {stride0}), "dispatch_stride 0"},
      {"stride 100000", Executable("s1", {PlainVariant(1), huge}),
       "variant 1: dispatch_stride 100000"},
      {"no attributes", Executable("na", {no_attr}),
       "output 0 ('y'): no attributes"},
      {"rank 7", Executable("r7", {rank7}), "input 0 ('x'): attributes"},
      {"axis past rank", Executable("ax", {axis_past_rank}),
       "dispatch_stride_axis 2"},
      {"negative axis", Executable("an", {axis_negative}),
       "dispatch_stride_axis -2"},
      {"data type", Executable("dt", {bad_type}), "attributes"},
      {"too large", Executable("tl", {PlainVariant(1), too_large}),
       "variant 1 output 0 ('y'): tensor float32 [1048576,1048576,1048576,"
       "1048576] is too large"},
      {"no target", no_target, "target"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    PipelineSpec pipeline;
    pipeline.executables = {c.executable};
    ASSERT_OK_AND_ASSIGN(auto files, testing::ExecutableFiles(pipeline));
    const absl::Status status = ValidateExecutableDef(files[0]->root());
    EXPECT_THAT(status, StatusIs(absl::StatusCode::kInvalidArgument,
                                 HasSubstr(c.message_part)));
    EXPECT_THAT(std::string(status.message()),
                HasSubstr("'" + c.executable.name + "'"));
    // The driver refuses it before building anything.
    EXPECT_THAT(driver_.LoadExecutable(std::move(files[0]), {}),
                StatusIs(absl::StatusCode::kInvalidArgument));
  }
}

// The writer always writes these lists; build definitions without them.
std::unique_ptr<FlatBufferFile<ExecutableDef>> BareExecutable(
    const char* name, bool with_variant) {
  auto builder = std::make_shared<flatbuffers::FlatBufferBuilder>();
  auto name_offset = builder->CreateString(name);
  auto target = CreateTargetDefDirect(*builder, "test", "cpu", 0);
  flatbuffers::Offset<
      flatbuffers::Vector<flatbuffers::Offset<ExecutableVariantDef>>>
      variants;
  if (with_variant) {
    ExecutableVariantDefBuilder variant(*builder);
    const auto offset = variant.Finish();
    variants = builder->CreateVector(&offset, 1);
  }
  ExecutableDefBuilder table(*builder);
  table.add_name(name_offset);
  table.add_target(target);
  if (with_variant) table.add_variants(variants);
  builder->Finish(table.Finish());
  auto file = FlatBufferFile<ExecutableDef>::Create(
      flatbuffers::GetRoot<ExecutableDef>(builder->GetBufferPointer()),
      [builder] {});
  return *std::move(file);
}

TEST_F(DeviceExecutableTest, MissingListsReadAsEmpty) {
  auto bare = BareExecutable("bare", true);
  auto no_variants = BareExecutable("novariants", false);
  ASSERT_EQ(bare->root()->variants()->Get(0)->inputs(), nullptr);
  ASSERT_EQ(no_variants->root()->variants(), nullptr);
  EXPECT_OK(ValidateExecutableDef(bare->root()));
  EXPECT_OK(ValidateExecutableDef(no_variants->root()));
  EXPECT_THAT(ValidateExecutableDef(nullptr),
              StatusIs(absl::StatusCode::kInvalidArgument));

  std::vector<std::unique_ptr<DeviceExecutable>> executables;
  ASSERT_OK_AND_ASSIGN(auto first,
                       driver_.LoadExecutable(std::move(bare), {}));
  ASSERT_OK_AND_ASSIGN(auto second,
                       driver_.LoadExecutable(std::move(no_variants), {}));
  EXPECT_TRUE(second->variants().empty());
  executables.push_back(std::move(first));
  executables.push_back(std::move(second));
  ASSERT_OK_AND_ASSIGN(auto set,
                       DeviceExecutableSet::Create(std::move(executables)));
  EXPECT_TRUE(set->inputs().empty());
  EXPECT_TRUE(set->outputs().empty());
  EXPECT_TRUE(set->edge_map().general_inputs.empty());
  // The second executable has no stride at all, so none is common.
  EXPECT_EQ(set->supported_dispatch_strides().ToString(), "00");

  std::vector<std::unique_ptr<DeviceExecutable>> only_empty;
  ASSERT_OK_AND_ASSIGN(
      auto empty,
      driver_.LoadExecutable(BareExecutable("novariants", false), {}));
  only_empty.push_back(std::move(empty));
  EXPECT_THAT(DeviceExecutableSet::Create(std::move(only_empty)),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "Executable 'novariants' has no variants"));
}

}  // namespace
}  // namespace inference
}  // namespace device
}  // namespace wordferry
