#include "nlp/kelp/components/common/mobile/workspace.h"

#include <algorithm>
#include <string>
#include <vector>

#include "gtest/gtest.h"

namespace nlp_kelp::mobile {

// A second workspace class of the test; its id comes from the generic
// definition.
class StringWorkspace : public Workspace {
 public:
  static std::string TypeName() { return "String"; }
};

// Counts its live instances, so that the tests see what a set deletes.
class CountedWorkspace : public Workspace {
 public:
  static int live;
  CountedWorkspace() { ++live; }
  ~CountedWorkspace() override { --live; }
  static std::string TypeName() { return "Counted"; }
};
int CountedWorkspace::live = 0;

namespace {

TEST(WorkspaceRegistryTest, EqualNamesShareAnIndex) {
  WorkspaceRegistry registry;
  EXPECT_EQ(registry.Request<VectorIntWorkspace>("a"), 0);
  EXPECT_EQ(registry.Request<VectorIntWorkspace>("a"), 0);
  EXPECT_EQ(registry.Request<VectorIntWorkspace>("b"), 1);
  EXPECT_EQ(registry.DebugString(), "\n  Vector :: a\n  Vector :: b");

  EXPECT_EQ(registry.Request<StringWorkspace>("a"), 0);
  EXPECT_EQ(registry.MaxId(), std::max(TypeId<VectorIntWorkspace>::type_id,
                                       TypeId<StringWorkspace>::type_id));
}

TEST(WorkspaceRegistryTest, TypeIdsAreDistinctAndFresh) {
  EXPECT_NE(TypeId<VectorIntWorkspace>::type_id,
            TypeId<StringWorkspace>::type_id);
  const int fresh = GetFreshTypeId();
  EXPECT_GT(fresh, TypeId<VectorIntWorkspace>::type_id);
  EXPECT_GT(fresh, TypeId<StringWorkspace>::type_id);
  EXPECT_EQ(GetFreshTypeId(), fresh + 1);
}

TEST(VectorIntWorkspaceTest, Constructors) {
  EXPECT_EQ(VectorIntWorkspace(3).elements(), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(VectorIntWorkspace(2, -1).elements(), (std::vector<int>{-1, -1}));
  EXPECT_EQ(VectorIntWorkspace(std::vector<int>{4, 5}).element(1), 5);
  EXPECT_EQ(VectorIntWorkspace(-2).size(), 0);
  EXPECT_EQ(VectorIntWorkspace::TypeName(), "Vector");
}

TEST(WorkspaceSetTest, HoldsRequestedWorkspacesUntilReset) {
  WorkspaceRegistry registry;
  const int a = registry.Request<VectorIntWorkspace>("a");
  const int b = registry.Request<VectorIntWorkspace>("b");
  WorkspaceSet workspaces;
  workspaces.Reset(registry);
  EXPECT_FALSE(workspaces.Has<VectorIntWorkspace>(a));
  EXPECT_FALSE(workspaces.Has<StringWorkspace>(0));
  EXPECT_FALSE(workspaces.Has<VectorIntWorkspace>(-1));

  workspaces.Set(b, new VectorIntWorkspace(1, 9));
  EXPECT_FALSE(workspaces.Has<VectorIntWorkspace>(a));
  ASSERT_TRUE(workspaces.Has<VectorIntWorkspace>(b));
  EXPECT_EQ(workspaces.Get<VectorIntWorkspace>(b).element(0), 9);
  workspaces.Set(b, new VectorIntWorkspace(1, 8));
  EXPECT_EQ(workspaces.Get<VectorIntWorkspace>(b).element(0), 8);

  // A workspace nobody requested is still kept.
  workspaces.Set(5, new StringWorkspace);
  EXPECT_TRUE(workspaces.Has<StringWorkspace>(5));

  workspaces.Reset(registry);
  EXPECT_FALSE(workspaces.Has<VectorIntWorkspace>(b));
  EXPECT_FALSE(workspaces.Has<StringWorkspace>(5));
}

TEST(WorkspaceSetTest, ResetAndDestructionDeleteTheWorkspaces) {
  WorkspaceRegistry registry;
  registry.Request<CountedWorkspace>("a");
  registry.Request<CountedWorkspace>("b");
  {
    WorkspaceSet workspaces;
    workspaces.Reset(registry);
    workspaces.Set(0, new CountedWorkspace);
    workspaces.Set(1, new CountedWorkspace);
    EXPECT_EQ(CountedWorkspace::live, 2);
    workspaces.Set(1, new CountedWorkspace);
    EXPECT_EQ(CountedWorkspace::live, 2);
    workspaces.Reset(registry);
    EXPECT_EQ(CountedWorkspace::live, 0);
    workspaces.Set(1, new CountedWorkspace);
  }
  EXPECT_EQ(CountedWorkspace::live, 0);
}

}  // namespace
}  // namespace nlp_kelp::mobile
