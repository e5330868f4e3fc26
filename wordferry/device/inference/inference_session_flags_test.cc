#include "wordferry/device/inference/inference_session_flags.h"

#include <string>
#include <vector>

#include "absl/flags/flag.h"
#include "absl/flags/reflection.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/task/status_matchers.h"
#include "wordferry/device/inference/device_executable.h"
#include "wordferry/device/inference/inference_session_test_util.h"
#include "wordferry/device/inference/pipeline_def_generated.h"

namespace wordferry {
namespace device {
namespace inference {
namespace flags {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using util::testing::StatusIs;

constexpr char kTypeA[] = "flags_test_a";
constexpr char kTypeB[] = "flags_test_b";

// e0: A/x/float, e1: A/x/float16, e2: B/y/float, e3: an unregistered type.
class TargetFlagsTest : public ::testing::Test {
 protected:
  TargetFlagsTest() {
    testing::RegisterTestDriverType(kTypeA);
    testing::RegisterTestDriverType(kTypeB);
    testing::VariantSpec variant;
    variant.inputs = {testing::FloatEdge("x", {1})};
    spec_.name = "choices";
    spec_.executables = {
        testing::OneVariantExecutable("e0", kTypeA, variant, "x", kFloat),
        testing::OneVariantExecutable("e1", kTypeA, variant, "x", kFloat16),
        testing::OneVariantExecutable("e2", kTypeB, variant, "y", kFloat),
        testing::OneVariantExecutable("e3", "flags_test_unregistered", variant),
    };
  }

  const PipelineDef& Pipeline() {
    bytes_ = testing::WritePipelineToString(spec_);
    return *flatbuffers::GetRoot<PipelineDef>(bytes_.data());
  }
  std::vector<std::string> MatchingExecutables() {
    absl::StatusOr<std::vector<Target>> targets =
        FindTargetsMatchingFlags(Pipeline());
    EXPECT_OK(targets.status());
    std::vector<std::string> names;
    if (!targets.ok()) return names;
    for (const Target& target : *targets) names.push_back(target.ToString());
    return names;
  }
  // The executables of `indices` ranked by the flags, as names.
  std::vector<std::string> Rank(std::vector<int> indices) {
    const PipelineDef& pipeline = Pipeline();
    std::vector<const ExecutableDef*> executables;
    for (int i : indices) executables.push_back(pipeline.executables()->Get(i));
    RankExecutablesByFlags(&executables);
    std::vector<std::string> names;
    for (const ExecutableDef* def : executables) {
      names.push_back(def->name()->str());
    }
    return names;
  }

  absl::FlagSaver saver_;
  testing::PipelineSpec spec_;
  std::string bytes_;
};

TEST_F(TargetFlagsTest, DefaultsMatchEveryRegisteredTypeAndKeepTheOrder) {
  EXPECT_THAT(MatchingExecutables(),
              ElementsAre("flags_test_a:x:float", "flags_test_a:x:float16",
                          "flags_test_b:y:float"));
  EXPECT_THAT(Rank({2, 1, 0}), ElementsAre("e2", "e1", "e0"));
}

TEST_F(TargetFlagsTest, DeviceListsNarrowTheTypes) {
  absl::SetFlag(&FLAGS_inference_engine, kTypeB);
  EXPECT_THAT(MatchingExecutables(), ElementsAre("flags_test_b:y:float"));
  // A set --inference_device makes --inference_engine ignored.
  absl::SetFlag(&FLAGS_inference_device, ",flags_test_a,,");
  EXPECT_THAT(MatchingExecutables(),
              ElementsAre("flags_test_a:x:float", "flags_test_a:x:float16"));
  // Pieces are not trimmed.
  absl::SetFlag(&FLAGS_inference_device, " flags_test_a");
  EXPECT_THAT(MatchingExecutables(), IsEmpty());
}

TEST_F(TargetFlagsTest, TypeAndArchitectureListsFilterAndRank) {
  absl::SetFlag(&FLAGS_inference_type, "float16,float");
  EXPECT_THAT(Rank({0, 1}), ElementsAre("e1", "e0"));
  absl::SetFlag(&FLAGS_inference_arch, "y,x");
  EXPECT_THAT(Rank({0, 1, 2}), ElementsAre("e2", "e1", "e0"));
  absl::SetFlag(&FLAGS_inference_arch, "x");
  EXPECT_THAT(MatchingExecutables(),
              ElementsAre("flags_test_a:x:float", "flags_test_a:x:float16"));
  // A value missing from a list ranks after the listed ones; no crash.
  EXPECT_THAT(Rank({2, 0}), ElementsAre("e0", "e2"));
  absl::SetFlag(&FLAGS_inference_arch, "");
  absl::SetFlag(&FLAGS_inference_type, "float16");
  EXPECT_THAT(MatchingExecutables(), ElementsAre("flags_test_a:x:float16"));
}

TEST_F(TargetFlagsTest, TypesThatDoNotParseMatchNothingAndAreIgnoredInRanking) {
  absl::SetFlag(&FLAGS_inference_type, "bogus");
  EXPECT_THAT(MatchingExecutables(), IsEmpty());
  EXPECT_THAT(Rank({1, 0}), ElementsAre("e1", "e0"));
  absl::SetFlag(&FLAGS_inference_type, "bogus,float16,float");
  EXPECT_THAT(Rank({0, 2, 1}), ElementsAre("e1", "e0", "e2"));
}

TEST_F(TargetFlagsTest, AnExecutableWithoutTargetFailsTheSearch) {
  spec_.executables[0].target.reset();
  EXPECT_THAT(FindTargetsMatchingFlags(Pipeline()),
              StatusIs(absl::StatusCode::kInvalidArgument,
                       "No target specified"));
}

TEST_F(TargetFlagsTest, FilterKeepsExecutablesOfTheTargetsInOrder) {
  const PipelineDef& pipeline = Pipeline();
  std::vector<const ExecutableDef*> executables(
      pipeline.executables()->begin(), pipeline.executables()->end());
  ASSERT_OK_AND_ASSIGN(Target b, Target::FromString("flags_test_b:y:float"));
  ASSERT_OK_AND_ASSIGN(Target a, Target::FromString("flags_test_a:x:float"));
  std::vector<Target> targets = {b, a};
  FilterExecutablesToTargets(&executables, targets);
  ASSERT_EQ(executables.size(), 2u);
  EXPECT_EQ(executables[0]->name()->str(), "e0");
  EXPECT_EQ(executables[1]->name()->str(), "e2");
  FilterExecutablesToTargets(&executables, {});
  EXPECT_THAT(executables, IsEmpty());
}

TEST(FilterPlacementsTest, DefaultPlacementNamesTheExecutablesDriver) {
  testing::TestDriverOptions options;
  options.name = "flags_test_driver";
  testing::TestDriver driver(options);
  testing::VariantSpec variant;
  variant.inputs = {testing::FloatEdge("x", {1})};
  testing::PipelineSpec spec;
  spec.name = "p";
  spec.executables = {
      testing::OneVariantExecutable("e", "flags_test_driver", variant)};
  ASSERT_OK_AND_ASSIGN(std::shared_ptr<DeviceExecutableSet> set,
                       testing::LoadExecutableSet(&driver, spec));
  const std::vector<DevicePlacement> placements = {
      DevicePlacement(), DevicePlacement::FromString("other:1")};
  std::vector<DevicePlacement> kept =
      FilterPlacementsToExecutables(placements, *set);
  ASSERT_EQ(kept.size(), 2u);
  EXPECT_EQ(kept[0].driver, "flags_test_driver");
  EXPECT_EQ(kept[0].queue, DevicePlacement::kDefaultQueue);
  EXPECT_EQ(kept[1].ToString(), "other:1");
}

TEST(IndexOfTest, MissingValueIsTheListSize) {
  const std::vector<std::string> list = {"a", "b", "a"};
  EXPECT_EQ(IndexOf(list, std::string("a")), 0u);
  EXPECT_EQ(IndexOf(list, std::string("b")), 1u);
  EXPECT_EQ(IndexOf(list, std::string("c")), 3u);
}

}  // namespace
}  // namespace flags
}  // namespace inference
}  // namespace device
}  // namespace wordferry
