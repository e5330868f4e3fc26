#include "util/registration/registerer.h"

#include <memory>
#include <string>
#include <vector>

#include "base/callback.h"
#include "gmock/gmock.h"
#include "gtest/gtest.h"
#include "util/registration/registerer_test_widgets.h"

namespace registerer_test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using util_registration::internal::AliasRegistry;
using util_registration::internal::GetAliasRegistry;
using util_registration::internal::GetRegistry;
using util_registration::internal::RegisterStatically;
using util_registration::internal::Registry;

const auto kRound = RegisterStatically<WidgetRegisterer>(
    "RoundWidget", __FILE__, NewPermanentCallback(&NewWidget, "round"));

// Creation by name, as users do it: alias first, then the registry.
std::unique_ptr<Widget> Create(const std::string& name) {
  std::string resolved = name;
  AliasRegistry* aliases = GetAliasRegistry<Widget>();
  if (aliases->Contains(resolved)) resolved = aliases->Lookup(resolved);
  Registry* registry = GetRegistry<WidgetRegisterer::Creator>();
  if (!registry->Contains(resolved)) return nullptr;
  auto* creator =
      static_cast<WidgetRegisterer::Creator*>(registry->Lookup(resolved).object);
  return std::unique_ptr<Widget>(creator->Run("!"));
}

TEST(StaticRegistrationTest, ListsEveryRegisteredWidget) {
  EXPECT_THAT(GetRegistry<WidgetRegisterer::Creator>()->GetNames(),
              ElementsAre("HeaderWidget", "RoundWidget", "SquareWidget"));
  std::vector<std::string> aliases;
  GetAliasRegistry<Widget>()->GetAliases(&aliases);
  EXPECT_THAT(aliases, ElementsAre("Box"));
  EXPECT_EQ(GetRegistry<WidgetRegisterer::Creator>()
                ->Lookup("HeaderWidget")
                .filename,
            "util/registration/registerer_test_widgets.h");
  EXPECT_THAT(Registry::GetAllRegistries(),
              ::testing::Contains(GetRegistry<WidgetRegisterer::Creator>()));
}

TEST(StaticRegistrationTest, CreatesByNameOrAlias) {
  EXPECT_EQ(Create("RoundWidget")->shape(), "round!");
  EXPECT_EQ(Create("HeaderWidget")->shape(), "header!");
  EXPECT_EQ(Create("Box")->shape(), "square!");
  EXPECT_EQ(Create("roundwidget"), nullptr);  // names are case-sensitive
  EXPECT_EQ(Create("Triangle"), nullptr);
}

// A creator that reports its deletion.
class TrackedCreator : public ResultCallback<int> {
 public:
  explicit TrackedCreator(bool* deleted) : deleted_(deleted) {}
  ~TrackedCreator() override { *deleted_ = true; }
  bool IsRepeatable() const override { return true; }
  int Run() override { return 1; }

 private:
  bool* deleted_;
};

struct TrackedRegisterer {
  using Creator = ResultCallback<int>;
};

TEST(RegistryTest, SameCanonicalFileRefusesAndDeletesTheSecondCreator) {
  bool first_deleted = false, second_deleted = false;
  auto* first = new TrackedCreator(&first_deleted);
  RegisterStatically<TrackedRegisterer>("X", "./a/b.h", first);
  RegisterStatically<TrackedRegisterer>("X", "a//b.h",
                                        new TrackedCreator(&second_deleted));
  EXPECT_FALSE(first_deleted);
  EXPECT_TRUE(second_deleted);
  const Registry::ObjectAndMetadata& entry =
      GetRegistry<TrackedRegisterer::Creator>()->Lookup("X");
  EXPECT_EQ(entry.object, first);
  EXPECT_EQ(entry.filename, "a/b.h");
  // The process-wide registry as it was.
  delete static_cast<TrackedRegisterer::Creator*>(
      GetRegistry<TrackedRegisterer::Creator>()->Erase("X"));
  EXPECT_TRUE(first_deleted);
}

TEST(RegistryTest, InsertAnswersWhetherTheNameWasAdded) {
  Registry& registry = *new Registry;
  int a, b;
  EXPECT_TRUE(registry.Insert("name", &a, "x.cc"));
  EXPECT_FALSE(registry.Insert("name", &b, "./x.cc"));
  EXPECT_EQ(registry.Lookup("name").object, &a);
  EXPECT_TRUE(registry.Insert("Name", &b, "y.cc"));
  EXPECT_TRUE(registry.Insert("", nullptr, "y.cc"));  // null objects too
  EXPECT_TRUE(registry.Contains(""));
  EXPECT_FALSE(registry.Contains("other"));
  EXPECT_THAT(registry.GetNames(), ElementsAre("", "Name", "name"));
}

TEST(RegistryTest, EraseHandsBackTheObjectAndLeavesTheOthers) {
  Registry& registry = *new Registry;
  auto* owned = new int(7);
  int other;
  registry.Insert("gone", owned, "x.cc");
  registry.Insert("kept", &other, "x.cc");
  std::unique_ptr<int> erased(static_cast<int*>(registry.Erase("gone")));
  EXPECT_EQ(erased.get(), owned);
  EXPECT_FALSE(registry.Contains("gone"));
  EXPECT_EQ(registry.Erase("gone"), nullptr);
  EXPECT_EQ(registry.Erase("unknown"), nullptr);
  EXPECT_EQ(registry.Lookup("kept").object, &other);
  EXPECT_THAT(registry.GetNames(), ElementsAre("kept"));
  // The name can be registered again, from another file too.
  EXPECT_TRUE(registry.Insert("gone", &other, "y.cc"));
}

TEST(RegistryTest, NullCreatorIsRegistered) {
  struct NullRegisterer {
    using Creator = ResultCallback<int>;
  };
  RegisterStatically<NullRegisterer>("nothing", "n.cc", nullptr);
  RegisterStatically<NullRegisterer>("nothing", "n.cc", nullptr);
  EXPECT_TRUE(GetRegistry<NullRegisterer::Creator>()->Contains("nothing"));
}

TEST(RegistryTest, NamesAreSorted) {
  Registry& registry = *new Registry;
  EXPECT_THAT(registry.GetNames(), IsEmpty());
  for (const char* name : {"b", "a", "ab"}) registry.Insert(name, nullptr, "f");
  EXPECT_THAT(registry.GetNames(), ElementsAre("a", "ab", "b"));
}

TEST(RegistryTest, ListsRegistriesNewestFirst) {
  Registry* older = new Registry;
  Registry* newer = new Registry;
  std::vector<Registry*> all = Registry::GetAllRegistries();
  ASSERT_GE(all.size(), 2u);
  EXPECT_EQ(all[0], newer);
  EXPECT_EQ(all[1], older);
}

TEST(RegistryDeathTest, SameNameFromTwoFilesDies) {
  Registry& registry = *new Registry;
  registry.Insert("X", nullptr, "a.cc");
  EXPECT_DEATH(registry.Insert("X", nullptr, "b.cc"),
               "Check failed: iter->second.filename == canonical_filename "
               "\\(a.cc vs. b.cc\\) : Object X is defined in different files. "
               "Please fix the name conflict.");
}

TEST(RegistryDeathTest, LookupOfAnAbsentNameDies) {
  Registry& registry = *new Registry;
  EXPECT_DEATH(
      registry.Lookup("Missing"),
      "Check failed: item != objects_.end\\(\\) : Object \"Missing\" hasn't "
      "been defined; maybe you forgot to link the library containing this "
      "class, or BUILD rule of the library is missing \"alwayslink = 1\"\\? "
      "This could also occur as the result of the job being killed by Drovel "
      "\\(especially if the error was sporadic\\).");
}

TEST(AliasRegistryTest, RepeatingADefinitionChangesNothing) {
  AliasRegistry aliases;
  aliases.Insert("ArrayBigramModel", "ArrayBigramModelReader", "./m.cc");
  aliases.Insert("ArrayBigramModel", "ArrayBigramModelReader", "m.cc");
  aliases.Insert("Other", "Target", "m.cc");
  EXPECT_TRUE(aliases.Contains("ArrayBigramModel"));
  EXPECT_FALSE(aliases.Contains("arraybigrammodel"));
  EXPECT_EQ(aliases.Lookup("ArrayBigramModel"), "ArrayBigramModelReader");
  std::vector<std::string> all = {"stale"};
  aliases.GetAliases(&all);
  EXPECT_THAT(all, ElementsAre("ArrayBigramModel", "Other"));
}

TEST(AliasRegistryDeathTest, ConflictsDie) {
  AliasRegistry aliases;
  aliases.Insert("A", "Name", "a.cc");
  EXPECT_DEATH(aliases.Insert("A", "Other", "a.cc"),
               "Check failed: iter->second.first == name \\(Name vs. Other\\) "
               ": Alias A was defined for two different names. Please fix "
               "the alias conflict.");
  // The file is compared first, whatever the names.
  EXPECT_DEATH(aliases.Insert("A", "Other", "b.cc"),
               "Check failed: iter->second.second == canonical_filename "
               "\\(a.cc vs. b.cc\\) : Alias A is defined in two different "
               "files. Please fix the alias conflict.");
  EXPECT_DEATH(aliases.Insert("A", "Name", "b.cc"),
               "is defined in two different files");
}

TEST(AliasRegistryDeathTest, LookupOfAnAbsentAliasAndNullVectorDie) {
  AliasRegistry aliases;
  EXPECT_DEATH(aliases.Lookup("Nope"),
               "Check failed: item != aliases_.end\\(\\) : Alias Nope hasn't "
               "been defined; maybe you forgot to link the library "
               "containing this class, or BUILD rule of the library is "
               "missing \"alwayslink = 1\"\\?");
  EXPECT_DEATH(aliases.GetAliases(nullptr), "Check failed: aliases");
}

}  // namespace
}  // namespace registerer_test
